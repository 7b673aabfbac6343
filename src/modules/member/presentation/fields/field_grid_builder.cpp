/*
 * Lays a form's cells out on a vertically scrolling grid and reuses their widgets while the inputs
 * stay the same. setFields either rebuilds the cells or passes new values to the existing ones;
 * either way relayout then has arrange compute the rectangles for the viewport's width, applies
 * them and emits laidOut. A viewport resize takes the same path through the event filter, and a
 * changed theme, screen or language reaches rebuildCells through checkSurroundings. m_cells and
 * m_cellWidgets match by index, so they have to be replaced together. arrange moves no widget,
 * which lets contentHeightFor measure a width that is not on screen.
 */
#include "modules/member/presentation/fields/field_grid_builder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "core/l10n/field_label_localizer.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "modules/member/presentation/fields/field_builder.h"

namespace orv {

namespace {

constexpr int kTitleRadius = 4;
constexpr int kTitlePaddingH = 12;
constexpr int kTitlePaddingV = 8;
// Light grey, at 10 %.
const QColor kTitleStrip = QColor(0x9E, 0x9E, 0x9E, 26);

// A section title across the grid: the separator's label on a light grey
// strip with rounded corners.
class FieldSectionTitle : public QLabel {
public:
    FieldSectionTitle(const QString& text, QWidget* parent) : QLabel(text, parent) {
        applyTextStyle(this, BuildContextX::textStyle(this, UITextRole::body, UIRegion::content));
        setContentsMargins(kTitlePaddingH, kTitlePaddingV, kTitlePaddingH, kTitlePaddingV);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // This painter must end before QLabel paints the text, as a widget takes one active
            // painter at a time; hence the inner scope.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(kTitleStrip);
            p.drawRoundedRect(QRectF(rect()), kTitleRadius, kTitleRadius);
        }
        QLabel::paintEvent(event);
    }
};

// A widget whose height follows its width is asked for exactly this width, so the column widths
// have to be settled before any row height.
int cellHeight(const QWidget* w, int width) {
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

} // namespace

FieldGridBuilder::FieldGridBuilder(QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // relayout sizes the grid; an area that resized its widget would overrule that size.
    m_scroll->setWidgetResizable(false);
    // The columns follow the view's width; nothing is ever off to the side.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always there, the viewport's width does not depend on the content's height. A
    // bar that came and went would change the width, and with it the heights that decide whether
    // it is needed.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->installEventFilter(this);
    box->addWidget(m_scroll);
    // Without a context the next show or resize still notices a change.
    if (UiContext* ctx = UiContext::current())
        connect(ctx, &UiContext::changed, this, &FieldGridBuilder::checkSurroundings);
}

void FieldGridBuilder::setFields(const QList<ResolvedViewFieldModel>& cells, const FieldValueMap& values,
                                 const TxtMap& txtMap, double minColumnWidth) {
    m_txtMap = txtMap;
    m_minColumnWidth = minColumnWidth;
    // m_built matters for a first call with no cells: the empty list equals the initial m_cells,
    // and the grid would never be built. New selection lists are stored above but reach the
    // drop-downs at the next rebuild.
    if (m_built && cells == m_cells) {
        if (values != m_values) {
            m_values = values;
            showValues();
        }
        // The minimum column width may have changed even when cells and values have not.
        relayout();
        return;
    }
    m_cells = cells;
    m_values = values;
    rebuildCells();
}

// Relies on m_cellWidgets matching m_cells. Section titles are no FieldBuilder, so the cast gives
// null and skips them.
void FieldGridBuilder::showValues() {
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        if (auto* field = qobject_cast<FieldBuilder*>(m_cellWidgets.at(i).data()))
            field->setValue(FieldValues::valueOf(m_values, m_cells.at(i).viewField.fieldId));
    }
}

double FieldGridBuilder::gridWidth() const {
    return gridWidth(m_scroll->viewport()->width());
}

// With three columns of at least 320 px and 5 px gaps the form needs 970 px; a 700 px viewport
// fits two of them (645 px), so the grid is drawn 700 px wide. The lower bound of 1 keeps the
// width positive for a view without room.
double FieldGridBuilder::gridWidth(int viewportWidth) const {
    const double available = viewportWidth;
    // Fewer columns than configured take the view's width, even below
    // their minimum: a form never scrolls sideways.
    if (m_metrics.fittingColumns(available, m_minColumnWidth) < m_metrics.columnCount)
        return std::max(available, 1.0);
    return m_metrics.gridWidth(available, m_minColumnWidth);
}

QList<QWidget*> FieldGridBuilder::cellWidgets() const {
    QList<QWidget*> out;
    out.reserve(m_cellWidgets.size());
    for (const QPointer<QWidget>& w : m_cellWidgets)
        out.append(w.data());
    return out;
}

FieldGridBuilder::Surroundings FieldGridBuilder::currentSurroundings() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const AppThemeData& theme = BuildContextX::theme(this);
    return {theme.brightness, s ? s->size() : QSize(), BuildContextX::l10n(this).language()};
}

void FieldGridBuilder::checkSurroundings() {
    if (m_built && currentSurroundings() != m_seen)
        rebuildCells();
}

void FieldGridBuilder::rebuildCells() {
    m_seen = currentSurroundings();
    m_metrics = FieldGridMetrics::of(m_cells);
    // Read before the swap, since the area starts a new widget from the top.
    const int h = m_scroll->horizontalScrollBar()->value();
    const int v = m_scroll->verticalScrollBar()->value();

    // A fresh holder: the old one goes with all its cells at once, and the
    // new cells show together when the area takes it.
    auto* grid = new QWidget;
    m_cellWidgets.clear();
    m_cellWidgets.reserve(m_cells.size());
    for (const ResolvedViewFieldModel& cell : m_cells) {
        QWidget* w = nullptr;
        if (cell.isSeparator()) {
            w = new FieldSectionTitle(FieldLabelLocalizer::resolve(BuildContextX::l10n(this),
                                                                   cell.field.fieldSys,
                                                                   cell.field.fieldLabel),
                                      grid);
        } else {
            w = new FieldBuilder(cell, m_txtMap, FieldValues::valueOf(m_values, cell.viewField.fieldId),
                                 FieldLayoutType::labelInside, grid);
        }
        m_cellWidgets.append(w);
    }
    // relayout does nothing without m_grid, so the holder is set first. It is laid out before the
    // area takes it, so the scroll range fits its final size; listeners of laidOut therefore run
    // while the area still holds the old grid.
    m_grid = grid;
    m_built = true;
    relayout();
    m_scroll->setWidget(grid);
    // The bars clamp these values if the new grid is shorter.
    m_scroll->horizontalScrollBar()->setValue(h);
    m_scroll->verticalScrollBar()->setValue(v);
}

FieldGridBuilder::Arrangement FieldGridBuilder::arrange(int viewportWidth) const {
    Arrangement a;
    const double width = gridWidth(viewportWidth);
    const int columns = m_metrics.fittingColumns(viewportWidth, m_minColumnWidth);
    // The metrics really drawn: the configured ones, or those of the flow when columns are
    // missing. The test below must agree with the one in gridWidth, or cells and width would
    // follow different column counts.
    FieldGridMetrics shown = m_metrics;
    QList<FieldGridPlacement> places;
    if (columns < m_metrics.columnCount) {
        FieldGridFlow flowed = FieldGridMetrics::flow(m_cells, columns);
        shown = flowed.metrics;
        places = std::move(flowed.places);
    } else {
        places.reserve(m_cells.size());
        for (const ResolvedViewFieldModel& cell : m_cells)
            places.append(m_metrics.placementOf(cell));
    }

    auto xOf = [&](int column) { return int(std::lround(shown.columnX(column, width))); };
    // Rounds both edges and subtracts, so rounding errors do not add up across the columns. Three
    // columns in 1001 px are 330.33 wide: the middle one runs from 335.33 to 665.67, so from 335
    // to 666, and gets 331 px while its neighbours get 330.
    auto widthOf = [&](const FieldGridPlacement& p) {
        return int(std::lround(shown.columnX(p.column, width) + shown.spanWidth(p.columnSpan, width))) -
               xOf(p.column);
    };

    // Rows as high as their tallest cell; a cell over several rows adds
    // what it still lacks to its last row.
    std::vector<int> rowHeights(shown.rowCount, 0);
    QList<int> heights(places.size(), 0);
    for (qsizetype i = 0; i < places.size(); ++i) {
        heights[i] = cellHeight(m_cellWidgets[i], widthOf(places[i]));
        if (places[i].rowSpan == 1)
            rowHeights[places[i].row] = std::max(rowHeights[places[i].row], heights[i]);
    }
    // Needs the single-row heights complete. A cell of 100 px over two rows of 40 lacks 20, so the
    // second row grows to 60; a later spanning cell already counts that growth.
    for (qsizetype i = 0; i < places.size(); ++i) {
        const FieldGridPlacement& p = places[i];
        if (p.rowSpan == 1)
            continue;
        int spanned = 0;
        for (int r = p.row; r < p.row + p.rowSpan; ++r)
            spanned += rowHeights[r];
        rowHeights[p.row + p.rowSpan - 1] += std::max(0, heights[i] - spanned);
    }
    // One entry more than there are rows: rowY[r + 1] is the bottom of row r, and the last entry
    // is the total height, 0 without rows.
    std::vector<int> rowY(shown.rowCount + 1, 0);
    for (int r = 0; r < shown.rowCount; ++r)
        rowY[r + 1] = rowY[r] + rowHeights[r];

    a.cells.reserve(places.size());
    for (const FieldGridPlacement& p : places)
        a.cells.append(QRect(xOf(p.column), rowY[p.row], widthOf(p), rowY[p.row + p.rowSpan] - rowY[p.row]));
    a.size = QSize(int(std::lround(width)), rowY.back());
    return a;
}

int FieldGridBuilder::contentHeightFor(int width) const {
    if (!m_grid)
        return 0;
    // The area's width less its scroll bar, which is always shown.
    const int viewport =
        width - m_scroll->verticalScrollBar()->sizeHint().width() - 2 * m_scroll->frameWidth();
    // Keyed by the viewport's width, not the widget's, so that relayout can fill the same entry.
    if (m_heightFor && m_heightFor->first == viewport)
        return m_heightFor->second;
    const int h = arrange(viewport).size.height();
    m_heightFor = {viewport, h};
    return h;
}

void FieldGridBuilder::relayout() {
    // Cells or minimum width may differ since the height was stored, even at the same viewport
    // width.
    m_heightFor.reset();
    if (!m_grid)
        return;
    const int viewport = m_scroll->viewport()->width();
    const Arrangement a = arrange(viewport);
    for (qsizetype i = 0; i < a.cells.size(); ++i)
        m_cellWidgets[i]->setGeometry(a.cells[i]);
    m_grid->resize(a.size);
    // The layout above asks this height again for the same width.
    m_heightFor = {viewport, a.size.height()};
    emit laidOut();
}

bool FieldGridBuilder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        // May already rebuild and lay out; the relayout after it covers the usual case where just
        // the width changed.
        checkSurroundings();
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void FieldGridBuilder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    checkSurroundings();
}

} // namespace orv
