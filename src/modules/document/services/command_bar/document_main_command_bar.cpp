/*
 * Builds the documents main command bar for one tenant and keeps it current. The actions are
 * created with the availabilities of that moment; after that the holder ties the availability
 * notifiers and the sync badge to the controller, so later changes reach it without a rebuild. The
 * badge number runs from the sync status through DocumentSyncIssueBadgeCount, which passes on
 * changed sums, to the inProgress button. create() claims its watches before it builds the
 * actions, because building reads the same providers.
 */
#include "modules/document/services/command_bar/document_main_command_bar.h"

#include "core/l10n/app_locale.h"
#include "modules/document/services/working_copy/document_sync_status_provider.h"
#include "modules/document/state/action_availability/document_action_availability.h"

namespace orv {

namespace {

using Key = DocumentMainCommandKey;

// Reads the state once and drops its watch on return, so it brings no later updates; those come
// from the watches the holder keeps.
bool availableNow(AppScope& scope, const Family<ActionAvailability, int>& family, int tenantId) {
    const Watch<ActionAvailability> watch = scope.watch(family, tenantId);
    return watch->state();
}

// What the bar shares among its actions: left, full weight, text and icon.
SuperCommandbarAction button(Key key, const char* icon, QString label, int order, bool enabled) {
    return SuperCommandbarAction{.key = key,
                                 .icon = QString::fromLatin1(icon),
                                 .label = std::move(label),
                                 .priority = CommandBarPriority::sometimesOverflow,
                                 .weight = 1000,
                                 .order = order,
                                 .isEnabled = enabled};
}

// Keeps the in-progress badge on the controller while it lives.
void follow(DocumentMainCommandBarController& controller, DocumentSyncIssueBadgeCount& badge) {
    // Capturing by reference holds up because the badge is the sender and the controller the
    // context of the connection: Qt cuts it when either is destroyed.
    const auto apply = [&controller, &badge] {
        // A disposed controller can still exist as an object and get the signal; it must not be
        // given state any more.
        if (!controller.isDisposed())
            controller.setState(Key::inProgress, {.badgeCount = BadgeChange(badge.state())});
    };
    QObject::connect(&badge, &StateHolder::changed, &controller, apply);
    // The signal reports later changes, so the present count is applied by hand once.
    apply();
}

} // namespace

QList<SuperCommandbarAction> createDocumentMainCommandBarActions(AppScope& scope, int tenantId,
                                                                 const AppLocalizations& l10n) {
    const QString blank =
        l10n.pick(u"Leeres Dokument", u"Blank document", u"Document vierge", u"Documento vuoto");
    SuperCommandbarAction add =
        button(Key::addFile, "add", blank, 100, availableNow(scope, canAddDocumentProvider, tenantId));
    add.type = CommandBarActionType::flyoutButton;
    add.priority = CommandBarPriority::neverOverflow;
    add.isPrimary = true;
    // The ids come from the enum, not from the position: blankDocument stands first here yet has
    // id 2.
    add.splitItems = {
        {.id = int(DocumentAddFileItem::blankDocument), .label = blank, .icon = QStringLiteral("add")},
        {.id = int(DocumentAddFileItem::importFiles),
         .label = l10n.pick(u"Dokument importieren", u"Import document", u"Importer un document",
                            u"Importa documento"),
         .icon = QStringLiteral("upload")},
        {.id = int(DocumentAddFileItem::fromTemplate),
         .label = l10n.pick(u"Aus Vorlage erstellen", u"Create from template", u"Créer à partir d’un modèle",
                            u"Crea da modello"),
         .icon = QStringLiteral("burst_mode")},
    };
    // Stays enabled: no availability is asked for it here, and create() has no rule for its key.
    SuperCommandbarAction inProgress =
        button(Key::inProgress, "work_history_outlined",
               l10n.pick(u"In Arbeit", u"In progress", u"En cours", u"In elaborazione"), 110, true);
    inProgress.priority = CommandBarPriority::neverOverflow;
    return {
        add,
        inProgress,
        button(Key::removeFile, "delete", l10n.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina"), 90,
               availableNow(scope, canDeleteDocumentProvider, tenantId)),
        button(Key::openFile, "file_open_outlined", l10n.pick(u"Öffnen", u"Open", u"Ouvrir", u"Apri"), 80,
               availableNow(scope, canOpenDocumentProvider, tenantId)),
        button(Key::renameFile, "drive_file_rename_outline",
               l10n.pick(u"Umbenennen", u"Rename", u"Renommer", u"Rinomina"), 70,
               availableNow(scope, canRenameDocumentProvider, tenantId)),
        button(Key::copyFile, "content_copy", l10n.pick(u"Kopieren", u"Copy", u"Copier", u"Copia"), 60,
               availableNow(scope, canCopyDocumentProvider, tenantId)),
    };
}

std::optional<int> documentSyncIssueBadgeCount(const DocumentSyncStatusNotifier& status) {
    if (!status.state().hasValue())
        return std::nullopt;
    const DocumentSyncStatus& value = status.state().value();
    // Counts of 2 local, 1 server and 0 conflicts give 3; three zeros give none rather than 0, so
    // the badge gets no number.
    const int sum = value.localNewerCount + value.serverNewerCount + value.conflictCount;
    return sum > 0 ? std::optional<int>(sum) : std::nullopt;
}

DocumentSyncIssueBadgeCount::DocumentSyncIssueBadgeCount(AppScope& scope, int tenantId)
    : m_status(scope.watch(documentSyncStatusProvider, tenantId)) {
    setState(documentSyncIssueBadgeCount(*m_status));
    connect(m_status.get(), &StateHolder::changed, this, &DocumentSyncIssueBadgeCount::follow);
}

void DocumentSyncIssueBadgeCount::follow() {
    const std::optional<int> count = documentSyncIssueBadgeCount(*m_status);
    // Changes can cancel out: going from 2 local and 1 conflict to 1 local and 2 conflicts leaves
    // the sum at 3, and nothing is set.
    if (count != state())
        setState(count);
}

const Family<DocumentSyncIssueBadgeCount, int> documentSyncIssueBadgeCountProvider{
    QStringLiteral("documentSyncIssueBadgeCountProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<DocumentSyncIssueBadgeCount>(scope, tenantId);
    }};

DocumentMainCommandBarHolder::DocumentMainCommandBarHolder(AppScope& scope, int tenantId)
    : CommandBarControllerHolder(scope.read(appLocalizationsProvider)), m_scope(scope), m_tenantId(tenantId) {
    // create() is virtual and reads m_scope and m_tenantId, so the controller cannot be made in
    // the base constructor; it is built here, once both are set.
    rebuild();
}

DocumentMainCommandBarHolder::~DocumentMainCommandBarHolder() = default;

SuperCommandBarControllerBase* DocumentMainCommandBarHolder::create() {
    const std::pair<const Family<ActionAvailability, int>*, Key> rules[] = {
        {&canAddDocumentProvider, Key::addFile},       {&canOpenDocumentProvider, Key::openFile},
        {&canCopyDocumentProvider, Key::copyFile},     {&canRenameDocumentProvider, Key::renameFile},
        {&canDeleteDocumentProvider, Key::removeFile},
    };
    // Claimed before the actions read them, so each is made once.
    std::vector<Watch<ActionAvailability>> availability;
    for (const auto& rule : rules)
        availability.push_back(m_scope.watch(*rule.first, m_tenantId));
    // On a rebuild the new watches are complete before the old ones are released here, so a
    // notifier is not left without a watcher in between.
    m_availability = std::move(availability);
    auto* controller = new DocumentMainCommandBarController();
    controller->setActions(createDocumentMainCommandBarActions(m_scope, m_tenantId, l10n()));
    for (size_t i = 0; i < m_availability.size(); ++i)
        followAvailability(*controller, *m_availability[i], rules[i].second);
    // The new watch is taken before the assignment drops the former one, so the badge notifier
    // survives a rebuild.
    m_badge = m_scope.watch(documentSyncIssueBadgeCountProvider, m_tenantId);
    follow(*controller, *m_badge);
    return controller;
}

const Family<DocumentMainCommandBarHolder, int> documentMainCommandBarControllerProvider{
    QStringLiteral("documentMainCommandBarControllerProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<DocumentMainCommandBarHolder>(scope, tenantId);
    }};

} // namespace orv
