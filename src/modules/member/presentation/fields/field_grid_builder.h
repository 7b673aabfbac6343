#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "modules/member/services/field_grid_metrics.h"
#include "modules/member/services/field_values.h"
#include "modules/member/state/members_main_state.h"

class QScrollArea;

namespace orv {

// A tenant's form on a grid of equal columns 5 px apart, each cell at its
// configured row and column with its spans; a separator is a section title
// across the whole row. The grid takes the width the view offers; when
// the configured columns at their minimum width do not fit, it takes as
// many as fit and the cells flow onto them (FieldGridMetrics::flow), so
// it never scrolls sideways. It scrolls up and down, the scroll bar always
// shown.
//
// The cell widgets are built once and kept: they are built again only when
// the cells differ from the previous ones, or the brightness, the screen
// size or the language changed. Other values for the same cells (another
// member chosen) are shown in the cells already there, which costs a small
// part of building them. A caller may pass the same cells and values as
// often as it likes (a parent rebuilt); changed selection lists alone do
// not rebuild either.
class FieldGridBuilder : public QWidget {
    Q_OBJECT

public:
    explicit FieldGridBuilder(QWidget* parent = nullptr);

    void setFields(const QList<ResolvedViewFieldModel>& cells, const FieldValueMap& values,
                   const TxtMap& txtMap, double minColumnWidth);

    const FieldGridMetrics& metrics() const { return m_metrics; }
    // The width the grid is drawn at.
    double gridWidth() const;
    // How high the cells' rows are when this widget is the given width.
    int contentHeightFor(int width) const;
    QScrollArea* scrollArea() const { return m_scroll; }
    // The widget that holds the cells, scrolled by the area.
    QWidget* grid() const { return m_grid; }
    // The cell widgets in the order of the cells.
    QList<QWidget*> cellWidgets() const;

signals:
    // The cells have their places and the grid its height.
    void laidOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What the cells were built with, besides cells and values.
    struct Surroundings {
        Brightness brightness = Brightness::light;
        QSize screenSize;
        AppLanguage language = AppLanguage::de;

        bool operator==(const Surroundings&) const = default;
    };

    // Each cell's place and the grid's size for a width of the view.
    struct Arrangement {
        QList<QRect> cells;
        QSize size;
    };

    double gridWidth(int viewportWidth) const;
    Arrangement arrange(int viewportWidth) const;
    Surroundings currentSurroundings() const;
    void checkSurroundings();
    void rebuildCells();
    void showValues();
    void relayout();

    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_grid;
    QList<QPointer<QWidget>> m_cellWidgets;
    QList<ResolvedViewFieldModel> m_cells;
    FieldValueMap m_values;
    TxtMap m_txtMap;
    double m_minColumnWidth = 0;
    FieldGridMetrics m_metrics;
    Surroundings m_seen;
    bool m_built = false;
    // The rows' height for the last view width asked for or laid out;
    // replaced at the next layout of the cells.
    mutable std::optional<std::pair<int, int>> m_heightFor;
};

} // namespace orv
