/*
 * Turns a rights state into rows for two grids, users and roles, and turns ticks back into changed
 * entries. For each showState() call short-lived sources hold the lists, and buildRow() expands
 * their id-only rows into full ones with cells and a background. The grid tabs then swap in the
 * rows, replacing them one by one when the count is unchanged. A tick comes back as a position,
 * which the tabs resolve against their own copy of the state; they emit the changed entry and
 * leave it to the receiver to show a new state.
 */
#include "modules/document/presentation/rights_dialogs/folder_rights_grids.h"

#include <QVBoxLayout>

#include "core/l10n/app_localizations.h"
#include "core/theme/ui/build_context.h"
#include "modules/document/services/rights/folder_rights_rules.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"

namespace orv {

namespace {

constexpr int kLeft = 0x0001 | 0x0080; // Qt::AlignLeft | Qt::AlignVCenter

// The minimum goes into width, while the sizing mode lets the column follow its content.
GridColumn textColumn(const QString& name, const QString& header, int minimum) {
    return GridColumn{.name = name, .header = header, .sizing = GridColumnSizing::content, .width = minimum};
}

GridColumn tickColumn(const QString& name, const QString& header, int minimum) {
    return GridColumn{.name = name,
                      .header = header,
                      .type = GridColumnType::flag,
                      .sizing = GridColumnSizing::content,
                      .width = minimum,
                      .look = GridCellLook::tickBox,
                      .alignment = kLeft};
}

// The id is stored as a double cell value, which holds every 32-bit int exactly, so idOf() gets
// the same number back.
GridRow idRow(int id) {
    return GridRow{{GridCell{FolderRightsCells::id, double(id)}}};
}

// Gives 0 when the id cell is missing or does not hold a number.
int idOf(const GridRow& row) {
    const GridCell* cell = row.cell(FolderRightsCells::id);
    const double* id = cell ? std::get_if<double>(&cell->value) : nullptr;
    return id ? int(*id) : 0;
}

int positionOf(const std::vector<GridRow>& rows, int id) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (idOf(rows[i]) == id)
            return int(i);
    return -1;
}

} // namespace

// A changed row gets the highlight whatever its position; the striping applies to the others.
Argb DocRightGridRowStyler::rowColor(const QWidget* context, int position, bool changed) {
    const ColorScheme& colors = BuildContextX::colors(context);
    if (changed)
        return argbWithOpacity(colors.tertiaryContainer, 0.35);
    // Position 0 gets opacity 0.96, position 1 gets 0.99, and so on in turn. A negative position,
    // from positionOf() finding nothing, is tested separately because -1 % 2 is -1 in C++ and
    // would not count as odd.
    const bool odd = position < 0 || position % 2 == 1;
    return argbWithOpacity(colors.surface, odd ? 0.99 : 0.96);
}

// Keeps its own list and prepares rows that carry just the user id; the other cells are filled in
// by buildRow().
DocumentFolderRightsUserGridSource::DocumentFolderRightsUserGridSource(const QWidget* context,
                                                                       QList<DocumentFolderUserRights> users,
                                                                       DirtyTest dirty)
    : m_context(context), m_users(std::move(users)), m_dirty(std::move(dirty)) {
    m_rows.reserve(size_t(m_users.size()));
    for (const DocumentFolderUserRights& u : m_users)
        m_rows.push_back(idRow(u.userId));
}

QList<GridColumn> DocumentFolderRightsUserGridSource::columns(const QWidget* context) {
    const AppLocalizations& l = BuildContextX::l10n(context);
    return {textColumn(FolderRightsCells::userName, FolderRightsTexts::usersTab(l), 150),
            tickColumn(FolderRightsCells::userRead, FolderRightsTexts::readColumn(l), 90),
            tickColumn(FolderRightsCells::userWrite, FolderRightsTexts::writeColumn(l), 90),
            tickColumn(FolderRightsCells::userAdmin, FolderRightsTexts::adminColumn(l), 90),
            // The last column takes what is left, so the grid fills the width.
            GridColumn{.name = FolderRightsCells::userTenant, .header = FolderRightsTexts::tenantColumn(l)}};
}

// Finds the user by the row's id rather than by position. A row whose id is unknown is returned as
// it came.
GridRow DocumentFolderRightsUserGridSource::buildRow(const GridRow& row) const {
    const int id = idOf(row);
    const auto found = std::find_if(m_users.cbegin(), m_users.cend(),
                                    [id](const DocumentFolderUserRights& u) { return u.userId == id; });
    if (found == m_users.cend())
        return row;
    const DocumentFolderUserRights& u = *found;
    // Starts from a fresh id row, so building a row that already has its cells does not add them
    // twice.
    GridRow built = idRow(id);
    built.cells += {GridCell{FolderRightsCells::userName, u.userName},
                    GridCell{FolderRightsCells::userRead, u.folderRightsRead},
                    GridCell{FolderRightsCells::userWrite, u.folderRightsWrite},
                    GridCell{FolderRightsCells::userAdmin, u.folderRightsAdmin},
                    GridCell{FolderRightsCells::userTenant, u.mandant}};
    // The stripe follows the place in m_rows, which has the order of the list handed in.
    built.background = DocRightGridRowStyler::rowColor(m_context, positionOf(m_rows, id), m_dirty(u));
    return built;
}

// Works like the user source, with the profile id as the row's id.
FolderRightsRoleGridSource::FolderRightsRoleGridSource(const QWidget* context,
                                                       QList<DocumentFolderRoleRights> roles, DirtyTest dirty)
    : m_context(context), m_roles(std::move(roles)), m_dirty(std::move(dirty)) {
    m_rows.reserve(size_t(m_roles.size()));
    for (const DocumentFolderRoleRights& r : m_roles)
        m_rows.push_back(idRow(r.profileId));
}

QList<GridColumn> FolderRightsRoleGridSource::columns(const QWidget* context) {
    const AppLocalizations& l = BuildContextX::l10n(context);
    return {textColumn(FolderRightsCells::roleName, FolderRightsTexts::roleColumn(l), 150),
            tickColumn(FolderRightsCells::roleRead, FolderRightsTexts::readColumn(l), 80),
            tickColumn(FolderRightsCells::roleWrite, FolderRightsTexts::writeColumn(l), 80),
            // An empty last column takes what is left, so the grid fills the width.
            GridColumn{.name = QStringLiteral("_rest")}};
}

// Same lookup as for users, but roles have neither an admin nor a tenant cell.
GridRow FolderRightsRoleGridSource::buildRow(const GridRow& row) const {
    const int id = idOf(row);
    const auto found = std::find_if(m_roles.cbegin(), m_roles.cend(),
                                    [id](const DocumentFolderRoleRights& r) { return r.profileId == id; });
    if (found == m_roles.cend())
        return row;
    const DocumentFolderRoleRights& r = *found;
    GridRow built = idRow(id);
    built.cells += {GridCell{FolderRightsCells::roleName, r.roleName},
                    GridCell{FolderRightsCells::roleRead, r.folderRightsRead},
                    GridCell{FolderRightsCells::roleWrite, r.folderRightsWrite}};
    built.background = DocRightGridRowStyler::rowColor(m_context, positionOf(m_rows, id), m_dirty(r));
    return built;
}

FolderRightsGridTab::FolderRightsGridTab(QWidget* parent) : QWidget(parent), m_grid(new SuperDataGrid(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    GridOptions options;
    options.rowHeight = 28;
    options.lines = GridLines::all;
    options.selection = GridSelection::none;
    // The tabs use a toggled position as an index into their lists, so the rows must keep the
    // order of the state.
    options.sortable = false;
    options.heightMode = GridHeightMode::fill;
    m_grid->setOptions(options);
    connect(m_grid, &SuperDataGrid::tickBoxToggled, this, &FolderRightsGridTab::toggled);
}

void FolderRightsGridTab::setColumns(QList<GridColumn> columns) {
    m_grid->setColumns(std::move(columns));
    // No row count equals -1, so the next showRows() hands over all rows anew, even if there are
    // none or as many as before.
    m_shownRows = -1;
}

// Shows a complete set of rows with as little disturbance as it can: options are set only when
// editability changes, and all rows are handed over only when their number differs from the last
// one. If 5 rows follow 5 rows, each is replaced in place.
void FolderRightsGridTab::showRows(std::vector<GridRow> rows, bool editable) {
    if (m_grid->options().editableTickBoxes != editable) {
        GridOptions options = m_grid->options();
        options.editableTickBoxes = editable;
        m_grid->setOptions(options);
    }
    if (int(rows.size()) != m_shownRows) {
        m_shownRows = int(rows.size());
        m_grid->setRows(std::move(rows));
        return;
    }
    // Also puts back a box the grid flipped on a click that was refused.
    for (size_t i = 0; i < rows.size(); ++i)
        m_grid->replaceRow(int(i), std::move(rows[i]));
}

// The tabs start without titles; retranslate() sets them along with the columns.
FolderRightsTabs::FolderRightsTabs(QWidget* parent)
    : QTabWidget(parent), m_users(new FolderRightsGridTab), m_roles(new FolderRightsGridTab) {
    setDocumentMode(true);
    addTab(m_users, QString());
    addTab(m_roles, QString());
    connect(m_users, &FolderRightsGridTab::toggled, this,
            [this](int position, const QString& column, bool value) {
                // The position must fit the copy of the state last shown. m_state is not touched
                // here, so a refused change leaves the old entry ready for the next showState().
                if (position >= 0 && position < m_state.users().size())
                    emit userChanged(applyUserRule(m_state.users().at(position), column, value));
            });
    connect(m_roles, &FolderRightsGridTab::toggled, this,
            [this](int position, const QString& column, bool value) {
                // Roles go through a rule function of their own, separate from the one for users.
                if (position >= 0 && position < m_state.roles().size())
                    emit roleChanged(applyRule(m_state.roles().at(position), column, value));
            });
    bindUi(this, [this] { retranslate(); });
}

void FolderRightsTabs::retranslate() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    setTabText(0, FolderRightsTexts::usersTab(l));
    setTabText(1, FolderRightsTexts::rolesTab(l));
    m_users->setColumns(DocumentFolderRightsUserGridSource::columns(this));
    m_roles->setColumns(FolderRightsRoleGridSource::columns(this));
    // Must come after setColumns(), which reset the row count: the last state is now handed over
    // in full under the new columns.
    showState(m_state, m_editable);
}

// Keeps the state and editability for later ticks and for retranslate(), then builds the rows of
// both grids, including the tab that is not in front.
void FolderRightsTabs::showState(const FolderRightsState& state, bool editable) {
    m_state = state;
    m_editable = editable;
    // The test holds a reference to state, which is fine because the source lives only within this
    // call and the built rows already carry their colours.
    const DocumentFolderRightsUserGridSource users(
        this, state.users(), [&state](const DocumentFolderUserRights& u) { return state.isUserDirty(u); });
    std::vector<GridRow> userRows;
    for (const GridRow& row : users.rows())
        userRows.push_back(users.buildRow(row));
    m_users->showRows(std::move(userRows), editable);
    // The role grid gets the same editable flag, so both grids lock and unlock together during a
    // save.
    const FolderRightsRoleGridSource roles(
        this, state.roles(), [&state](const DocumentFolderRoleRights& r) { return state.isRoleDirty(r); });
    std::vector<GridRow> roleRows;
    for (const GridRow& row : roles.rows())
        roleRows.push_back(roles.buildRow(row));
    m_roles->showRows(std::move(roleRows), editable);
}

} // namespace orv
