#pragma once

#include <functional>
#include <vector>

#include <QTabWidget>

#include "modules/document/state/rights/folder_rights_state.h"
#include "shared/controls/data_grid/data_grid_types.h"

namespace orv {

class SuperDataGrid;

// The background of a rights grid row: a changed row stands out in the
// tertiary container colour, the others alternate lightly (position -1
// counts as odd).
struct DocRightGridRowStyler {
    static Argb rowColor(const QWidget* context, int position, bool changed);
};

// The user grid's rows: "_id" (never shown), "name", "lesen", "schreiben",
// "admin", "mandant". The rows are built once; each row's cells when asked.
class DocumentFolderRightsUserGridSource {
public:
    using DirtyTest = std::function<bool(const DocumentFolderUserRights&)>;

    DocumentFolderRightsUserGridSource(const QWidget* context, QList<DocumentFolderUserRights> users,
                                       DirtyTest dirty);
    static QList<GridColumn> columns(const QWidget* context);
    const std::vector<GridRow>& rows() const { return m_rows; }
    GridRow buildRow(const GridRow& row) const;

private:
    const QWidget* m_context;
    QList<DocumentFolderUserRights> m_users;
    DirtyTest m_dirty;
    std::vector<GridRow> m_rows;
};

// The role grid's rows: "_id" (never shown), "role", "read", "write".
class FolderRightsRoleGridSource {
public:
    using DirtyTest = std::function<bool(const DocumentFolderRoleRights&)>;

    FolderRightsRoleGridSource(const QWidget* context, QList<DocumentFolderRoleRights> roles,
                               DirtyTest dirty);
    static QList<GridColumn> columns(const QWidget* context);
    const std::vector<GridRow>& rows() const { return m_rows; }
    GridRow buildRow(const GridRow& row) const;

private:
    const QWidget* m_context;
    QList<DocumentFolderRoleRights> m_roles;
    DirtyTest m_dirty;
    std::vector<GridRow> m_rows;
};

// One tab's grid of tick boxes: 28 px rows, all grid lines, no selection or
// sorting. It tells which box of which row was clicked and the new value.
class FolderRightsGridTab : public QWidget {
    Q_OBJECT

public:
    explicit FolderRightsGridTab(QWidget* parent = nullptr);

    SuperDataGrid* grid() const { return m_grid; }
    void setColumns(QList<GridColumn> columns);
    // Rows keep their place while their number stays, so the grid does not
    // jump as boxes are ticked.
    void showRows(std::vector<GridRow> rows, bool editable);

signals:
    void toggled(int position, const QString& column, bool value);

private:
    SuperDataGrid* m_grid;
    int m_shownRows = -1;
};

// The users and roles of a folder in two tabs. A click on a tick box gives
// the whole changed row (the tick rules applied); the owner decides whether
// it is taken and shows the state again either way.
class FolderRightsTabs : public QTabWidget {
    Q_OBJECT

public:
    explicit FolderRightsTabs(QWidget* parent = nullptr);

    void showState(const FolderRightsState& state, bool editable);
    FolderRightsGridTab* userTab() const { return m_users; }
    FolderRightsGridTab* roleTab() const { return m_roles; }

signals:
    void userChanged(const DocumentFolderUserRights& changed);
    void roleChanged(const DocumentFolderRoleRights& changed);

private:
    void retranslate();

    FolderRightsGridTab* m_users;
    FolderRightsGridTab* m_roles;
    FolderRightsState m_state;
    bool m_editable = false;
};

} // namespace orv
