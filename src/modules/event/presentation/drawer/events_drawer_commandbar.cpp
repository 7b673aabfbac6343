/*
 * Offers the add, update and delete commands for room overlays and carries the answers of their
 * dialogs to the drawer holder. followTenant sets the drawer holder and the bar holder together or
 * leaves both null, and a change of either leads to rebuild. That picks a progress bar, an empty
 * widget or the command bar, and binds the controller's actions to the tenant. The ask methods
 * read the drawer holder again when an answer comes, so an overlay gets the rooms checked at that
 * moment.
 */
#include "modules/event/presentation/drawer/events_drawer_commandbar.h"

#include <QProgressBar>
#include <QVBoxLayout>

#include "core/l10n/app_locale.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/session/module_tenant.h"
#include "core/session/session_manager.h"
#include "core/startup/module_bootstrap.h"
#include "modules/event/state/events_drawer_notifier.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

using K = EventDrawerCommandKey;

// The trimmed name, or none when only blanks were given.
std::optional<QString> nameOf(const std::optional<QString>& answer) {
    // No answer and a blank one count the same: "  Floor 2 " gives "Floor 2", while "   " gives
    // none, and the callers then change nothing.
    if (!answer || answer->trimmed().isEmpty())
        return std::nullopt;
    return answer->trimmed();
}

QString nameLabel(const AppLocalizations& l10n) {
    return l10n.pick(u"Overlay-Name", u"Overlay name", u"Nom du calque", u"Nome sovrapposizione");
}

} // namespace

// Hands the session's tenant holder to the other constructor, which works with whatever holder it
// is given.
EventsDrawerCommandBar::EventsDrawerCommandBar(AppScope& scope, QWidget* parent)
    : EventsDrawerCommandBar(scope, scope.read(moduleTenantProvider, ModuleKeys::events), parent) {}

EventsDrawerCommandBar::EventsDrawerCommandBar(AppScope& scope, ActiveTenant& activeTenant, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(activeTenant) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The active tenant's holder lives in the scope, which outlives this bar.
    connect(&m_tenant, &StateHolder::changed, this, &EventsDrawerCommandBar::followTenant);
    followTenant();
}

// Lets go of both holders before it looks for new ones, so that no signal of the former tenant
// rebuilds the bar.
void EventsDrawerCommandBar::followTenant() {
    if (m_drawer)
        m_drawer->disconnect(this);
    if (m_barHolder)
        m_barHolder->disconnect(this);
    m_drawer = nullptr;
    m_barHolder = nullptr;
    const std::optional<int> tenantId = m_tenant.state();
    if (ModuleBootstrapNotifier* startup =
            tenantId ? eventsStartupBeforeDrawer(m_scope, *tenantId) : nullptr) {
        // Unique, because this slot connects itself again on each pass in which the start-up is
        // still ahead.
        connect(startup, &StateHolder::changed, this, &EventsDrawerCommandBar::followTenant,
                Qt::UniqueConnection);
    } else if (tenantId) {
        m_drawer = &m_scope.read(eventsDrawerProvider, *tenantId);
        m_barHolder = &m_scope.read(eventsDrawerCommandBarControllerProvider, *tenantId);
        connect(m_drawer, &StateHolder::changed, this, &EventsDrawerCommandBar::rebuild);
        // Both holders call the same slot; rebuild returns early when what it shows already fits.
        connect(m_barHolder, &StateHolder::changed, this, &EventsDrawerCommandBar::rebuild);
    }
    rebuild();
}

// Swaps the shown widget. The old one is deleted later, as a command inside it may still be
// running. m_bar is a plain pointer into the content, so callers set it to null or to the new bar
// before they come here.
void EventsDrawerCommandBar::setContent(QWidget* content, Showing showing) {
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_showing = showing;
    layout()->addWidget(content);
}

void EventsDrawerCommandBar::rebuild() {
    if (!m_drawer || !m_barHolder) {
        // m_showing starts as waiting before anything was built, so m_content is tested too;
        // otherwise the first call would leave the widget blank.
        if (m_showing == Showing::waiting && m_content)
            return;
        m_bar = nullptr;
        auto* progress = new QProgressBar(this);
        // A range of 0 to 0 makes Qt draw a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        auto* box = new QWidget(this);
        auto* centred = new QVBoxLayout(box);
        centred->addWidget(progress, 0, Qt::AlignCenter);
        setContent(box, Showing::waiting);
        return;
    }
    if (!m_drawer->state().hasValue()) {
        // An empty widget that is already there is kept, so repeated changes without a value do
        // not replace it.
        if (m_showing != Showing::empty || !m_content) {
            m_bar = nullptr;
            setContent(new QWidget(this), Showing::empty);
        }
        return;
    }
    const int tenantId = m_drawer->tenantId();
    // Comes before the early return below, so the actions are bound also when the bar is kept.
    installCallbacks(tenantId);
    // The bar was made with the address of its controller. The same address means the bar still
    // fits; another one needs a new bar.
    if (m_bar && m_bar->controller() == &m_barHolder->controller())
        return;
    m_bar = new SuperCommandbar(&m_barHolder->controller());
    setContent(new ContentCommandBarTemplate(m_bar, this), Showing::bar);
}

void EventsDrawerCommandBar::installCallbacks(int tenantId) {
    EventsDrawerCommandBarController& controller = m_barHolder->controller();
    // The controller may outlive this bar.
    const QPointer<EventsDrawerCommandBar> self(this);
    // Makes a callback from one of the ask methods and fixes the tenant in it: a command acts on
    // the tenant it was installed for, not on the one active when it is chosen.
    const auto on = [self, tenantId](void (EventsDrawerCommandBar::*ask)(int)) {
        return [self, tenantId, ask] {
            if (self)
                (self->*ask)(tenantId);
        };
    };
    controller.setCallbackOnAction(K::addOverlay, on(&EventsDrawerCommandBar::askForNewOverlay));
    controller.setCallbackOnAction(K::updateOverlay, on(&EventsDrawerCommandBar::askForUpdate));
    controller.setCallbackOnAction(K::deleteOverlay, on(&EventsDrawerCommandBar::askForDelete));
}

void EventsDrawerCommandBar::askForNewOverlay(int tenantId) {
    const AppLocalizations& l10n = m_scope.read(appLocalizationsProvider).l10n();
    showCustomInputDialog(
        this,
        l10n.pick(u"Overlay hinzufügen", u"Add overlay", u"Ajouter un calque", u"Aggiungi sovrapposizione"),
        nameLabel(l10n), QString(), [this, tenantId](std::optional<QString> answer) {
            const std::optional<QString> name = nameOf(answer);
            if (!name)
                return;
            // Read only once the name is given, so the checks in the tree at that time make up the
            // overlay. The items are built with the id of the overlay they belong to: 0 here, the
            // overlay's own id in askForUpdate.
            EventsDrawerNotifier& drawer = m_scope.read(eventsDrawerProvider, tenantId);
            drawer.addOverlay({.id = 0,
                               .name = *name,
                               .tenantId = tenantId,
                               .items = drawer.buildOverlayItemsFromCheckedTree(0)});
        });
}

// Takes a copy of the selected overlay before asking. The answer edits that copy, with the new
// name and the rooms checked by then, even if the selection has changed meanwhile. With no overlay
// selected no dialog opens.
void EventsDrawerCommandBar::askForUpdate(int tenantId) {
    const std::optional<RoomOverlayModel> overlay =
        m_scope.read(eventsDrawerProvider, tenantId).selectedOverlay();
    if (!overlay)
        return;
    const AppLocalizations& l10n = m_scope.read(appLocalizationsProvider).l10n();
    showCustomInputDialog(
        this,
        l10n.pick(u"Overlay bearbeiten", u"Edit overlay", u"Modifier le calque", u"Modifica sovrapposizione"),
        nameLabel(l10n), overlay->name, [this, tenantId, overlay](std::optional<QString> answer) {
            const std::optional<QString> name = nameOf(answer);
            if (!name)
                return;
            EventsDrawerNotifier& drawer = m_scope.read(eventsDrawerProvider, tenantId);
            drawer.editOverlay(
                overlay->copyWith(drawer.buildOverlayItemsFromCheckedTree(overlay->id), *name));
        });
}

void EventsDrawerCommandBar::askForDelete(int tenantId) {
    const std::optional<RoomOverlayModel> overlay =
        m_scope.read(eventsDrawerProvider, tenantId).selectedOverlay();
    if (!overlay)
        return;
    const AppLocalizations& l10n = m_scope.read(appLocalizationsProvider).l10n();
    // Two translated halves stand around the quoted name and bring their own blanks. In English an
    // overlay named Floor 2 gives: Do you really want to delete the "Floor 2" overlay? The Italian
    // second half is only the question mark, so it follows the quote directly.
    const QString message = l10n.pick(u"Soll das Overlay ", u"Do you really want to delete the ",
                                      u"Voulez-vous vraiment supprimer le calque ",
                                      u"Vuoi davvero eliminare la sovrapposizione ") +
                            QLatin1Char('"') + overlay->name + QLatin1Char('"') +
                            l10n.pick(u" wirklich gelöscht werden?", u" overlay?", u" ?", u"?");
    showConfirmationDialog(this, message,
                           l10n.pick(u"Overlay löschen?", u"Delete overlay?", u"Supprimer le calque ?",
                                     u"Eliminare la sovrapposizione?"),
                           {.cancelLabel = l10n.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla"),
                            .confirmLabel = l10n.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina")},
                           [this, tenantId](bool confirmed) {
                               if (confirmed)
                                   m_scope.read(eventsDrawerProvider, tenantId).deleteSelectedOverlay();
                           });
}

} // namespace orv
