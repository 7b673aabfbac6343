/*
 * Registers the two full pages and pushes them by route name. The values of an entry travel as
 * text: openInput writes the id as a path parameter and the tenant and date as query values, and
 * the builder in addRoutes parses them back, so both ends must agree on keys and encoding. A
 * finished page pops itself, and its answer comes back through the callback given to the push.
 */
#include "modules/worktime/presentation/shell/worktime_pages.h"

#include "core/navigation/module_registry.h"
#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/build_context.h"
#include "core/time/app_time.h"
#include "modules/worktime/presentation/widgets/date_navigators.h"
#include "modules/worktime/presentation/work_input/worktime_input_page.h"
#include "modules/worktime/presentation/work_input_live/working_input_live_page.h"

namespace orv {

namespace WorktimePages {

namespace {

// Shared by the writer and the reader of the query, so that a renamed key cannot split them.
const QString kTenant = QStringLiteral("tenant");
const QString kDate = QStringLiteral("date");

// Takes the page away when it is the one on top, with the answer.
void popPage(AppScope& scope, const char* route, const QVariant& answer) {
    Navigator* navigator = navigatorOf(scope);
    // Without the name check, a page that finishes while covered by another would close that one
    // instead.
    if (navigator && navigator->current() && navigator->current()->route.name == QLatin1String(route))
        navigator->pop(answer);
}

} // namespace

void addRoutes(AppScope& scope, ModuleRoutes& routes) {
    routes.addFullPage(inputPath(), QString::fromLatin1(kInputRoute),
                       [&scope](const RouteMatch& match, QWidget* parent) -> QWidget* {
                           // Holds the result of the date parse first and of the tenant parse
                           // afterwards; the date must be settled before the second parse.
                           bool ok = false;
                           const qint64 ms = match.query.value(kDate).toLongLong(&ok);
                           // Reverses openInput's conversion to milliseconds. A route opened
                           // without a usable date lands on the current time.
                           const QDateTime date =
                               (ok ? AppTime::fromProtoMillis(ms) : std::nullopt).value_or(AppTime::now());
                           const int tenant = match.query.value(kTenant).toInt(&ok);
                           // For id "42" and tenant "7" the page gets 42 and 7. With neither given
                           // it gets id 0, a new entry, and the active tenant, or 0 if there is
                           // none.
                           return new WorktimeInputPage(
                               scope, WorktimeDateTexts::dayWithToday(date, BuildContextX::l10n(parent)),
                               ok ? tenant : scope.read(activeTenantIdProvider).state().value_or(0),
                               std::max(0, match.params.value(QStringLiteral("id")).toInt()), date,
                               [&scope](bool saved) { popPage(scope, kInputRoute, saved); }, parent);
                       });
    routes.addFullPage(livePath(), QString::fromLatin1(kLiveRoute),
                       [&scope](const RouteMatch&, QWidget* parent) -> QWidget* {
                           return new WorkingInputLivePage(
                               scope, [&scope] { popPage(scope, kLiveRoute, true); }, parent);
                       });
}

void openInput(AppScope& scope, QObject* context, int tenantId, int hourDataId, const QDateTime& date,
               std::function<void(bool)> done) {
    Navigator* navigator = navigatorOf(scope);
    // Nothing is pushed in this case and done is not called, so a caller must not wait for it.
    if (!navigator)
        return;
    navigator->pushNamed(
        QString::fromLatin1(kInputRoute), {{QStringLiteral("id"), QString::number(hourDataId)}},
        {{kTenant, QString::number(tenantId)}, {kDate, QString::number(AppTime::toProtoMillis(date))}},
        context, [done = std::move(done)](QVariant answer) {
            // done is empty by default, and calling an empty std::function throws. An invalid
            // answer converts to false and so counts as not saved.
            if (done)
                done(answer.toBool());
        });
}

// Finishing the live page pops it with true, but the answer is dropped here, so a caller learns
// nothing of its end.
void openLive(AppScope& scope, QObject* context) {
    if (Navigator* navigator = navigatorOf(scope))
        navigator->pushNamed(QString::fromLatin1(kLiveRoute), {}, {}, context, [](QVariant) {});
}

} // namespace WorktimePages

} // namespace orv
