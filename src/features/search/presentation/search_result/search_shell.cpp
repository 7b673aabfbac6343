/*
 * Builds the page of the full search route and the frame around it, and registers that route.
 * buildFullSearchPage() checks the tenant number in the query, makes either the results view or a
 * message, and hands it to SearchShell, which frames it for the desktop or a narrow layout. The
 * device type is read while the page is built, so the choice of frame is made once per shell.
 */
#include "features/search/presentation/search_result/search_shell.h"

#include <algorithm>

#include <QBoxLayout>
#include <QLabel>

#include "core/navigation/app_tab.h"
#include "core/navigation/module_registry.h"
#include "core/scope/app_scope.h"
#include "core/shell/views/shell_views.h"
#include "core/theme/ui/build_context.h"
#include "features/search/presentation/search_result/full_result_view.h"
#include "features/search/presentation/search_result/search_result_texts.h"
#include "features/search/services/search_family_key.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"
#include "shared/layout/widgets/narrow_fallback_page.h"

namespace orv {

const QString SearchShell::kPermissionKey = QStringLiteral("search");

SearchShell::SearchShell(AppScope& scope, QWidget* page, QWidget* parent) : QWidget(parent), m_page(page) {
    setObjectName(QStringLiteral("searchShell"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (isDesktopLayout(scope.read(deviceTypeProvider))) {
        column->addWidget(
            new BaseFeatureShellLayout(scope, {.permissionKey = kPermissionKey, .mainView = page}, this));
        // Leaves m_narrowTitle null, which narrowTitle() reports as the desktop layout.
        return;
    }
    const ShellViews& views = scope.read(shellViewsProvider);
    auto* narrow = new NarrowFallbackPage(
        {.body = page,
         .searchButton = views.createTopBarButton(ShellViews::TopBarButton::mobileSearch, nullptr),
         .accountButton = views.createTopBarButton(ShellViews::TopBarButton::mobileAccount, nullptr)},
        this);
    m_narrowTitle = narrow->titleLabel();
    // Captures the label itself and not the shell, so the binding touches only the widget it
    // belongs to.
    bindUi(m_narrowTitle, [title = m_narrowTitle] {
        title->setText(BuildContextX::l10n(title).pick(u"Suche", u"Search", u"Recherche", u"Ricerca"));
    });
    column->addWidget(narrow);
}

QWidget* buildFullSearchPage(AppScope& scope, const RouteMatch& match, QWidget* parent) {
    bool ok = false;
    const QString text = match.query.value(QStringLiteral("tenantId"));
    // toInt() alone would take "+42", which the digit check below turns down. The digit check
    // alone would pass 99999999999, which toInt() refuses because it overflows an int. "42" passes
    // both, and a missing tenantId fails as empty text.
    const int tenantId = text.toInt(&ok, 10);
    // Only a whole decimal number: no sign, blanks or other bases.
    ok = ok && !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    QWidget* page = nullptr;
    if (ok) {
        const DeviceType device = scope.read(deviceTypeProvider);
        // Built only with a valid tenant; the key comes from the route's location and the device
        // type.
        page = new FullResultView(scope, SearchFamilyKey::fromContext(match.location, device), tenantId);
    } else {
        auto* message = new QLabel;
        message->setObjectName(QStringLiteral("missingTenant"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        bindUi(message, [message] {
            message->setText(SearchResultTexts::missingTenant(BuildContextX::l10n(message)));
        });
        page = message;
    }
    // Both outcomes get the same frame, so the message also appears with the usual surroundings.
    return new SearchShell(scope, page, parent);
}

void addSearchRoutes(AppScope& scope) {
    // The builder keeps a reference to scope and runs on later navigation, so scope must outlive
    // the registered route.
    scope.read(moduleRegistryProvider)
        .addSearchRoute(kSearchPath, QStringLiteral("full_search"),
                        [&scope](const RouteMatch& match, QWidget* parent) {
                            return buildFullSearchPage(scope, match, parent);
                        });
}

} // namespace orv
