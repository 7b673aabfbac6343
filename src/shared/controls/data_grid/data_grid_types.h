#pragma once

#include <optional>
#include <variant>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/utils/color_super_utils.h"

namespace orv {

// What a column holds; it decides how cells show and sort.
enum class GridColumnType { text, number, instant, flag };

// A cell's raw value. A value that does not fit its column (text in a
// number column) shows empty and sorts with the empty cells.
using GridValue = std::variant<std::monostate, QString, double, QDateTime, bool>;

// One cell of a row, found by its column's name. Cells whose name matches
// no column (such as "_id") travel with the row without being shown.
struct GridCell {
    QString column;
    GridValue value{};
    std::optional<QString> text{}; // shown instead of the value's own text
    std::optional<Argb> color{};
    std::optional<double> opacity{}; // 0..1
    std::optional<int> weight{};     // QFont weight, 100..900
    std::optional<int> alignment{};  // Qt::Alignment flags
    QString tooltip{};
};

struct GridRow {
    QList<GridCell> cells{};
    std::optional<Argb> background{};

    const GridCell* cell(const QString& column) const {
        for (const GridCell& c : cells) {
            if (c.column == column)
                return &c;
        }
        return nullptr;
    }
};

// How a column takes its width: a fixed width, a share of what the fixed
// and content columns leave, or the widest cell (header included) but at
// least `width`.
enum class GridColumnSizing { fixed, fill, content };

// How a column's cells are drawn.
enum class GridCellLook { text, badge, tickBox, delegate };

struct GridBadgeStyle {
    int radius = 4;
    bool dot = false;
    bool border = false;
    int tintAlpha = 40;    // the badge's fill: the cell colour at this alpha
    int borderAlpha = 255; // the border: the cell colour at this alpha
};

struct GridColumn {
    QString name;
    QString header{};
    GridColumnType type = GridColumnType::text;
    GridColumnSizing sizing = GridColumnSizing::fill;
    int width = 80; // fixed width, or the minimum of a content column
    GridCellLook look = GridCellLook::text;
    GridBadgeStyle badge{};
    int alignment = 0x0001 | 0x0080; // Qt::AlignLeft | Qt::AlignVCenter
    std::optional<int> decimals{};   // number columns; none: shortest form
    QString instantFormat = QStringLiteral("d.M.yyyy HH:mm");
};

enum class GridLines { horizontal, all };
enum class GridSelection { none, single };

// How high the grid makes itself.
enum class GridHeightMode {
    fill,          // takes what its layout gives and scrolls
    allRows,       // header plus every row, never scrolls
    fixed,         // `fixedHeight`
    headerPlusRows // header plus at most `maxRows` rows, then scrolls
};

struct GridHeaderStyle {
    std::optional<Argb> background{};
    std::optional<Argb> textColor{};
    int weight = 600;
    bool divider = true;
};

struct GridOptions {
    int rowHeight = 32;
    int headerHeight = 34;
    GridHeaderStyle header{};
    GridLines lines = GridLines::horizontal;
    GridSelection selection = GridSelection::none;
    bool selectionBoxColumn = false;
    bool sortable = true;
    bool editableTickBoxes = false;
    std::optional<Argb> alternateBackground{}; // every second source row
    GridHeightMode heightMode = GridHeightMode::fill;
    int fixedHeight = 300;
    int maxRows = 10;
};

enum class GridSortOrder { none, ascending, descending };

} // namespace orv
