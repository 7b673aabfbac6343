/*
 * Builds the drawer's tree from a fixed table of four sections and holds the tree's controller and
 * the chosen section together as one state. The constructor calls build() once, and each change of
 * the localizations calls it again, which swaps in a fresh controller and carries the choice over.
 * A choice enters by two ways: selectSection() moves the tree and then the state, while
 * setSelectedNode() records the section in the state alone.
 */
#include "modules/worktime/state/shell/worktime_tree_ui.h"

#include "core/l10n/app_locale.h"
#include "core/l10n/app_localizations.h"
#include "core/scope/app_scope.h"

namespace orv {

namespace {

// Orange, as the module's drawer shows its sections.
constexpr quint32 kSectionIconColor = 0xffff9800;

struct Section {
    WorktimeTreeNodeType type;
    char32_t icon;
};

// timer, work, beach access, sick.
constexpr Section kSections[] = {
    {WorktimeTreeNodeType::input, 0xe425},
    {WorktimeTreeNodeType::work, 0xe8f9},
    {WorktimeTreeNodeType::holiday, 0xeb3e},
    {WorktimeTreeNodeType::absence, 0xf106},
};

// 1 to 4 in the drawer's order.
qint64 sectionNodeId(WorktimeTreeNodeType type) {
    // The id is the row's position in kSections plus one: absence passes three rows and gets 4. A
    // type without a row would pass all four and get 5, an id no node has. Nodes and selection
    // keys both take their id from here, so they still agree when the rows are reordered.
    qint64 id = 1;
    for (const Section& s : kSections) {
        if (s.type == type)
            break;
        ++id;
    }
    return id;
}

} // namespace

QString worktimeSectionTitle(WorktimeTreeNodeType type, const AppLocalizations& l) {
    switch (type) {
    case WorktimeTreeNodeType::input:
        return l.pick(u"Erfassen", u"Capture", u"Saisie", u"Rilevazione");
    case WorktimeTreeNodeType::work:
        return l.pick(u"Arbeit", u"Work", u"Travail", u"Lavoro");
    case WorktimeTreeNodeType::holiday:
        return l.pick(u"Ferien", u"Holidays", u"Vacances", u"Ferie");
    case WorktimeTreeNodeType::absence:
        // Absence shares the return after the switch, which also gives the function a result for a
        // value outside the enumerators.
        break;
    }
    return l.pick(u"Absenzen", u"Absences", u"Absences", u"Assenze");
}

QList<SuperTreeNode<WorktimeTreeNodeType>> worktimeSectionNodes(const AppLocalizations& l) {
    QList<SuperTreeNode<WorktimeTreeNodeType>> nodes;
    for (const Section& s : kSections) {
        nodes.append(SuperTreeNode<WorktimeTreeNodeType>({.id = sectionNodeId(s.type),
                                                          .title = worktimeSectionTitle(s.type, l),
                                                          .icon = s.icon,
                                                          .iconColor = kSectionIconColor,
                                                          .type = s.type}));
    }
    return nodes;
}

WorktimeTreeUi::WorktimeTreeUi(AppLocalizationsHolder& l10n, int tenantId)
    : Notifier(WorktimeTreeUiState{}), m_l10n(l10n), m_tenantId(tenantId) {
    // The base starts with an empty state because build() needs m_l10n and m_controller, which are
    // constructed only after the base.
    setState(build());
    connect(&l10n, &StateHolder::changed, this, [this] { setState(build()); });
}

WorktimeTreeUi::~WorktimeTreeUi() = default;

WorktimeTreeUiState WorktimeTreeUi::build() {
    // A tree made for another language keeps the section chosen in the one
    // before; the first one is chosen only at the start.
    const std::optional<WorktimeTreeNodeType> kept = m_controller ? state().selectedType : std::nullopt;
    // The view still draws the old tree until it hears of the new one.
    if (m_controller)
        m_controller.release()->deleteLater();
    // release() has emptied the pointer, so this assignment deletes nothing. The old controller
    // waits for the event loop, by which time the caller has set the state that points to the new
    // one.
    m_controller = std::make_unique<WorktimeTreeController>();
    // The nodes go in first, since expanding and selecting below both look them up in the
    // controller.
    m_controller->initializeNodes(worktimeSectionNodes(m_l10n.l10n()));
    m_controller->expandByIndexRoots(0);
    if (kept)
        m_controller->selectNode(SuperNodeKey<WorktimeTreeNodeType>{sectionNodeId(*kept), *kept});
    else
        m_controller->selectByIndexParent(0, false);
    // The section is read back from the controller, so the state reports what the tree really
    // selected, or nothing if no node is.
    std::optional<WorktimeTreeNodeType> selected;
    if (const auto node = m_controller->selectedNode())
        selected = node->type();
    return {m_controller.get(), selected};
}

void WorktimeTreeUi::setSelectedNode(WorktimeTreeNodeType type) {
    // Starting from a copy keeps the controller pointer; a state built from the type alone would
    // lose the tree.
    WorktimeTreeUiState next = state();
    next.selectedType = type;
    setState(next);
}

void WorktimeTreeUi::selectSection(WorktimeTreeNodeType type) {
    m_controller->selectNode(SuperNodeKey<WorktimeTreeNodeType>{sectionNodeId(type), type});
    // If the tree's report has already recorded the section, the state matches and is not set a
    // second time. An empty selection differs from every type, so it is replaced too.
    if (state().selectedType != type)
        setSelectedNode(type);
}

const Family<WorktimeTreeUi, int> worktimeTreeUiProvider{
    QStringLiteral("worktimeTreeUiProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<WorktimeTreeUi>(scope.read(appLocalizationsProvider), tenantId);
    }};

} // namespace orv
