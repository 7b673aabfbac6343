/*
 * Builds the small widgets and list settings that dashboard cards share; the boxes are returned
 * without a parent, so the caller must place or delete them.
 */
#include "features/dashboard/presentation/card_texts.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orv {

QWidget* cardMessageBox(const QString& text, int height, int pixelSize) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFixedHeight(height);
    // 0, the default, leaves the label its own font size.
    if (pixelSize > 0) {
        QFont f = label->font();
        f.setPixelSize(pixelSize);
        label->setFont(f);
    }
    return label;
}

QWidget* cardBusyBox(int height) {
    auto* box = new QWidget;
    box->setFixedHeight(height);
    auto* layout = new QVBoxLayout(box);
    auto* busy = new QProgressBar;
    busy->setRange(0, 0); // no known progress: a running indicator
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    layout->addWidget(busy, 0, Qt::AlignCenter);
    return box;
}

GridOptions cardGridOptions(int rowHeight, int headerHeight) {
    GridOptions options;
    options.rowHeight = rowHeight;
    options.headerHeight = headerHeight;
    options.lines = GridLines::horizontal;
    options.selection = GridSelection::none;
    options.sortable = false;
    options.header.weight = QFont::DemiBold;
    return options;
}

void styleCardGrid(QWidget* grid) {
    // Changes a copy of the grid's font, so family and weight stay; the size is in pixels, not
    // points.
    QFont f = grid->font();
    f.setPixelSize(12);
    grid->setFont(f);
}

} // namespace orv
