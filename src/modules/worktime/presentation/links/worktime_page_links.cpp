/*
 * Pushes the input page and the live capture page as named routes on the scope's navigator;
 * without a navigator nothing opens and done is not called.
 */
#include "modules/worktime/presentation/links/worktime_page_links.h"

#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "modules/worktime/worktime_routes.h"

namespace orv {

namespace WorktimePages {

void openInput(AppScope& scope, QObject* context, int tenantId, int hourDataId, const QDateTime& date,
               std::function<void(bool)> done) {
    Navigator* navigator = navigatorOf(scope);
    if (!navigator)
        return;
    // The values travel as text: the id as a route parameter, tenant and date in the query, the
    // date in milliseconds.
    navigator->pushNamed(
        QString::fromLatin1(kInputRoute), {{QStringLiteral("id"), QString::number(hourDataId)}},
        {{QString::fromLatin1(kInputTenantKey), QString::number(tenantId)},
         {QString::fromLatin1(kInputDateKey), QString::number(AppTime::toProtoMillis(date))}},
        context, [done = std::move(done)](QVariant answer) {
            // An answer without a value converts to false.
            if (done)
                done(answer.toBool());
        });
}

void openLive(AppScope& scope, QObject* context) {
    if (Navigator* navigator = navigatorOf(scope))
        navigator->pushNamed(QString::fromLatin1(kLiveRoute), {}, {}, context, [](QVariant) {});
}

} // namespace WorktimePages

} // namespace orv
