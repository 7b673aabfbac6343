/*
 * Draws a text in a limited number of lines and shortens the last one with an ellipsis. With
 * several lines, both the height and the painting come from layoutFor(), which remembers layouts
 * by width, so they agree on the line count. Whatever alters the line breaks (text, line limit,
 * font) has to call forgetLayouts() before updateGeometry() and update(), or stale lines would be
 * measured and drawn.
 */
#include "core/widgets/elided_label.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace orv {

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), 1, parent) {}

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(text), m_maxLines(std::max(1, maxLines)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask for heightForWidth(), and wrapped lines
    // would get no room of their own.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    forgetLayouts();
    updateGeometry();
    update();
}

void ElidedLabel::setMaxLines(int lines) {
    m_maxLines = std::max(1, lines);
    forgetLayouts();
    updateGeometry();
    update();
}

void ElidedLabel::setLineHeight(int pixels) {
    // The cached layouts stay valid: they hold lines of text, not heights. Zero or less goes back
    // to the font's own line spacing.
    m_lineHeight = pixels;
    updateGeometry();
    update();
}

int ElidedLabel::lineHeight() const {
    return m_lineHeight > 0 ? m_lineHeight : fontMetrics().lineSpacing();
}

void ElidedLabel::forgetLayouts() {
    m_naturalWidth = -1;
    // A widget's width is not negative, so -1 matches no request and marks the slot as unused.
    for (Cached& c : m_cache)
        c.width = -1;
}

ElidedLabel::Laid ElidedLabel::layoutFor(int width) const {
    for (const Cached& c : m_cache) {
        if (c.width == width)
            return c.laid;
    }
    // Slots are overwritten in turn, the oldest first. The result is returned as a copy, so a
    // later call that reuses the slot does not change it.
    Cached& slot = m_cache[m_nextCache];
    m_nextCache = (m_nextCache + 1) % m_cache.size();
    slot = {width, computeLayout(width)};
    return slot.laid;
}

ElidedLabel::Laid ElidedLabel::computeLayout(int width) const {
    Laid out;
    if (m_text.isEmpty() || width <= 0)
        return out;
    QString text = m_text;
    // QTextLayout breaks lines at a line separator, not at '\n'. One character replaces one, so
    // positions in the text stay the same.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++lines;
        if (lines == m_maxLines) {
            // The last line takes the rest of the text, cut to fit.
            const QString rest = text.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString shown = fontMetrics().elidedText(rest, Qt::ElideRight, width);
            // elidedText() returns a text that fits unchanged, so a difference means that
            // something was cut.
            out.elided = shown != rest;
            out.lines.append(shown);
            break;
        }
        // Trimming removes the blank or separator at which the line was broken.
        out.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

QSize ElidedLabel::sizeHint() const {
    // Layouts ask this many times over; measuring the text each time shaped it anew.
    if (m_naturalWidth < 0)
        m_naturalWidth = fontMetrics().horizontalAdvance(m_text) + 1;
    return QSize(m_naturalWidth, heightForWidth(m_naturalWidth));
}

QSize ElidedLabel::minimumSizeHint() const {
    // A width of 0 lets a layout shrink the label freely; the text is then elided.
    return QSize(0, m_text.isEmpty() ? 0 : lineHeight());
}

int ElidedLabel::heightForWidth(int width) const {
    // A one-line label shows one line at any width: no need to lay it out.
    if (m_maxLines == 1)
        return m_text.isEmpty() ? 0 : lineHeight();
    // At width 0 computeLayout() yields no lines, which would give a label with text a height of
    // 0.
    const int lines = int(layoutFor(std::max(1, width)).lines.size());
    return lines * lineHeight();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const Laid laid = layoutFor(width());
    const int lh = lineHeight();
    const QFontMetrics fm = fontMetrics();
    // Each line sits centred in its line box, as with a CSS line height.
    const int baselineOffset = (lh - fm.height()) / 2 + fm.ascent();
    int y = 0;
    for (const QString& line : laid.lines) {
        p.drawText(QPoint(0, y + baselineOffset), line);
        y += lh;
    }
}

bool ElidedLabel::event(QEvent* event) {
    // A whole text needs no tooltip: the event goes on to the parent's.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && isElided()) {
        // Reached only when no tooltip was set; one set with setToolTip() is left to
        // QWidget::event().
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_text, this);
        return true;
    }
    return QWidget::event(event);
}

void ElidedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // Line breaks and natural width were measured with the old font.
        forgetLayouts();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace orv
