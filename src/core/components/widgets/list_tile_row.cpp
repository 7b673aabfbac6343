/*
 * Builds a row from its parameters once, then restyles, paints and handles input on what was
 * built. The constructor lays out leading part, texts and trailing part from left to right and
 * hands restyle() to bindUi for fonts and colours. Whether a tap handler was given decides the
 * cursor, the focus, the feedback and the reaction to mouse and keys. A left press sets m_pressed,
 * which paintEvent() reads and the release clears.
 */
#include "core/components/widgets/list_tile_row.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"

namespace orv {

ListTileRow::ListTileRow(Params params, QWidget* parent)
    : QWidget(parent), m_region(params.region), m_onTap(std::move(params.onTap)) {
    auto* row = new QHBoxLayout(this);
    const int vertical = params.dense ? 6 : 10;
    row->setContentsMargins(12, vertical, 12, vertical);
    row->setSpacing(0);

    if (params.leading) {
        m_leading = params.leading;
    } else if (params.leadingKind == AppLeadingKind::icon && params.icon) {
        auto* icon = new QLabel(this);
        // The size is in logical pixels; with the device ratio passed, a ratio of 2 asks for a 36
        // pixel image that still fills 18 by 18.
        icon->setPixmap(params.icon->pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
        icon->setFixedSize(kIconSize, kIconSize);
        m_leading = icon;
    }
    if (m_leading) {
        m_leading->setParent(this);
        // Moved down 2 to sit on the title's first line.
        auto* leadingBox = new QVBoxLayout;
        leadingBox->setContentsMargins(0, 2, 0, 0);
        leadingBox->addWidget(m_leading);
        leadingBox->addStretch(1);
        row->addLayout(leadingBox);
        row->addSpacing(12);
    }

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    m_title = new ElidedLabel(params.title, 1, this);
    texts->addWidget(m_title);
    texts->addSpacing(2);
    if (!params.subtitle.isEmpty()) {
        m_subtitle = new ElidedLabel(params.subtitle, 1, this);
        texts->addWidget(m_subtitle);
    }
    // Takes up spare height below the texts, so they stay at the top beside a taller trailing
    // part.
    texts->addStretch(1);
    row->addLayout(texts, 1);

    if (params.trailing) {
        m_trailing = params.trailing;
        m_trailing->setParent(this);
        row->addSpacing(12);
        row->addWidget(m_trailing, 0, Qt::AlignTop);
    }

    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        // Key events reach only a focused widget, so without this the keyboard could not trigger
        // the row.
        setFocusPolicy(Qt::StrongFocus);
    }
    setAttribute(Qt::WA_Hover);
    bindUi(this, [this] { restyle(); });
}

// Sets fonts, colours and line heights together, as the labels' line height must match the text
// style in use. The subtitle may be null and is then skipped.
void ListTileRow::restyle() {
    const TextStyle title = BuildContextX::textStyle(this, UITextRole::title, m_region);
    applyTextStyle(m_title, title);
    m_title->setLineHeight(int(std::lround(title.lineHeightPx())));
    if (m_subtitle) {
        const ColorScheme& s = BuildContextX::colors(this);
        // A variant colour of 0 counts as not set, and the subtitle then uses the title surface
        // colour onSurface.
        const TextStyle body = BuildContextX::textStyle(this, UITextRole::body, m_region)
                                   .withColor(s.onSurfaceVariant ? s.onSurfaceVariant : s.onSurface);
        applyTextStyle(m_subtitle, body);
        m_subtitle->setLineHeight(int(std::lround(body.lineHeightPx())));
    }
}

void ListTileRow::paintEvent(QPaintEvent*) {
    if (!m_onTap || !(underMouse() || m_pressed))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // The press layer replaces the hover layer rather than adding to it: 0.12 while pressed,
    // otherwise 0.08.
    p.fillPath(path,
               toQColor(argbWithOpacity(BuildContextX::colors(this).onSurface, m_pressed ? 0.12 : 0.08)));
}

void ListTileRow::mousePressEvent(QMouseEvent* event) {
    if (m_onTap && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ListTileRow::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressed && event->button() == Qt::LeftButton) {
        // The pressed state is cleared and a repaint asked for before the tap runs, and also when
        // the pointer has left the row; in that case the tap is dropped, which lets the user
        // cancel by dragging away.
        m_pressed = false;
        update();
        if (rect().contains(event->position().toPoint()))
            m_onTap();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Runs the tap on the key press itself, without setting m_pressed, so the keyboard shows no press
// layer. Other keys go on to the base class.
void ListTileRow::keyPressEvent(QKeyEvent* event) {
    if (m_onTap &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orv
