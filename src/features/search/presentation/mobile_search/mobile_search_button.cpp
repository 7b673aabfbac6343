/*
 * A press runs in stages: it fixes the tenant, the search key and the category for the current
 * location, waits until the search state shared under that key has loaded, empties it and sets the
 * category, then opens the page and emits pageOpened. m_pressing covers the stretch up to the
 * opening and m_page the time after it, so a second press in either does nothing.
 */
#include "features/search/presentation/mobile_search/mobile_search_button.h"

#include <memory>

#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/search/presentation/mobile_search/mobile_search_page.h"
#include "features/search/services/search_service.h"
#include "features/search/state/search_input_notifier.h"

namespace orv {

MobileSearchButton::MobileSearchButton(AppScope& scope, QWidget* parent)
    : QToolButton(parent), m_scope(scope) {
    setObjectName(QStringLiteral("mobileSearchButton"));
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, &MobileSearchButton::press);
    bindUi(this, [this] {
        const int size = BuildContextX::iconButtonSize(this);
        setIcon(
            materialIcon(QStringLiteral("search"), size, toQColor(BuildContextX::colors(this).onSurface)));
        setIconSize(QSize(size, size));
        setToolTip(BuildContextX::l10n(this).pick(u"Suche", u"Search", u"Recherche", u"Ricerca"));
    });
}

void MobileSearchButton::press() {
    // m_page is a QPointer and reads null once its page is deleted, so nobody has to reset it for
    // the next press.
    if (m_pressing || m_page)
        return;
    const std::optional<int> tenantId = m_scope.read(activeTenantIdProvider).state();
    if (!tenantId)
        return;
    std::optional<QString> location;
    if (const Navigator* navigator = navigatorOf(m_scope); navigator && navigator->current())
        location = navigator->current()->location;
    const SearchFamilyKey key =
        SearchFamilyKey::fromContext(location.value_or(QString()), m_scope.read(deviceTypeProvider));
    const std::optional<SearchCategory> category = SearchService::getCategoryForLocation(location);
    // Read, not watched: the location's search outlives the page.
    QPointer<SearchInputNotifier> search = &m_scope.read(inputSearchProvider, SearchInputKey{key, *tenantId});
    m_pressing = true;

    const auto open = [this, key, id = *tenantId] {
        m_pressing = false;
        m_page = MobileSearchPage::openOver(this, m_scope, key, id);
        if (m_page)
            emit pageOpened(m_page);
    };
    // Starts from an empty search of the location's category. The holder
    // itself stays: the location's other screens hold on to it.
    const auto start = [this, search, category, open] {
        // A search that failed to load has nothing to empty. The page opens all the same and shows
        // the failure itself.
        if (!search || !search->state().hasValue()) {
            open();
            return;
        }
        search->clear();
        search->closeOverlay();
        // open holds a bare this, and the callback may come after the button has gone, so the
        // guard is asked first.
        search->setCategory(category, [guard = QPointer<MobileSearchButton>(this), open] {
            if (guard)
                open();
        });
    };
    if (!search->state().isLoading()) {
        start();
        return;
    }
    // The search is still being built: once it is there.
    auto link = std::make_shared<QMetaObject::Connection>();
    *link = connect(search, &StateHolder::changed, this, [search, start, link] {
        // Lets only the change that ends the loading through, whether it brought a value or an
        // error.
        if (search && search->state().isLoading())
            return;
        // Cut before start runs: its own changes to the search could emit changed again and start
        // a second time. The connection sits in a shared pointer because the slot has to know it
        // to cut it.
        disconnect(*link);
        start();
    });
}

} // namespace orv
