/*
 * Lays out and paints the building blocks of the filter panel: the row, its text input, the round
 * button and the popup box. Each constructor registers a bindUi callback that applies text styles
 * and icons or asks for a repaint, and the paint methods look colours up afresh. The input
 * translates the signals of its line edit into its own and leaves the decision about the clear
 * icon to its owner.
 */
#include "features/search/presentation/filters/search_filter_row.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"

namespace orv {

// The row takes the editor and the action into its widget tree, so they are deleted with it. With
// the fixed label column and the gap, the editor starts at 165 + 14 = 179 px in a left-to-right
// layout.
SearchFilterRow::SearchFilterRow(const QString& label, QWidget* editor, QWidget* action, QWidget* parent)
    : QWidget(parent), m_label(new ElidedLabel(label, 1, this)), m_editor(editor), m_action(action) {
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 10);
    box->setSpacing(0);
    auto* labelColumn = new QWidget(this);
    labelColumn->setFixedWidth(kLabelWidth);
    auto* labelBox = new QVBoxLayout(labelColumn);
    // The same 8 px as the top margin inside SearchFilterInputField, so label and input text start
    // at the same height.
    labelBox->setContentsMargins(0, 8, 0, 0);
    labelBox->addWidget(m_label);
    labelBox->addStretch();
    box->addWidget(labelColumn, 0, Qt::AlignTop);
    box->addSpacing(14);
    editor->setParent(this);
    box->addWidget(editor, 1, Qt::AlignTop);
    // Without an action neither the gap nor the column is added, and the editor takes that width
    // too.
    if (action) {
        box->addSpacing(10);
        auto* actionColumn = new QWidget(this);
        auto* actionBox = new QVBoxLayout(actionColumn);
        actionBox->setContentsMargins(0, 4, 0, 0);
        actionBox->addWidget(action);
        actionBox->addStretch();
        box->addWidget(actionColumn, 0, Qt::AlignTop);
    }
    bindUi(this, [this] {
        applyTextStyle(m_label, BuildContextX::textStyle(this, UITextRole::body, UIRegion::search));
    });
}

QString SearchFilterRow::label() const {
    return m_label->text();
}

void SearchFilterRow::setLabel(const QString& label) {
    m_label->setText(label);
}

SearchFilterInputField::SearchFilterInputField(Params params, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_clear(new QToolButton(this)) {
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 8, 0, 8);
    box->setSpacing(0);
    setBareInput(m_edit);
    m_edit->setPlaceholderText(params.hint);
    if (params.numeric)
        m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    box->addWidget(m_edit, 1);
    // Clicking the icon must not take the focus away from the line edit.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    // The 16 px icon plus the 6 px of padding on either side from the style sheet below: 28 px
    // wide.
    m_clear->setFixedSize(16 + 12, 16);
    m_clear->setIconSize(QSize(16, 16));
    m_clear->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0 6px; }"));
    m_clear->hide();
    box->addWidget(m_clear, 0, Qt::AlignVCenter);
    setEnabled(params.enabled);
    setFocusProxy(m_edit);

    // Presses land on the line edit, not on this widget, so tapped has to be picked up there.
    m_edit->installEventFilter(this);
    // textEdited, unlike textChanged, stays silent on setText(); this keeps text set by code from
    // being reported.
    connect(m_edit, &QLineEdit::textEdited, this, &SearchFilterInputField::changed);
    // The text is read after editingComplete has been handled, so submitted carries whatever a
    // directly connected receiver has rewritten it to.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        emit editingComplete();
        emit submitted(m_edit->text());
    });
    connect(m_clear, &QToolButton::clicked, this, &SearchFilterInputField::clearRequested);
    bindUi(this, [this] {
        const ColorScheme& colors = BuildContextX::colors(this);
        // A colour value of 0 counts as not set and falls back to onSurface.
        const Argb iconColor = colors.onSurfaceVariant ? colors.onSurfaceVariant : colors.onSurface;
        m_clear->setIcon(materialIcon(QStringLiteral("close"), 16, toQColor(iconColor)));
        applyTextStyle(m_edit, BuildContextX::textStyle(this, UITextRole::body, UIRegion::search));
        update();
    });
}

QString SearchFilterInputField::text() const {
    return m_edit->text();
}

void SearchFilterInputField::setText(const QString& text) {
    // Setting the same text again would throw away the line edit's undo history.
    if (m_edit->text() != text)
        m_edit->setText(text);
    m_edit->setCursorPosition(int(text.size()));
}

void SearchFilterInputField::setHint(const QString& hint) {
    m_edit->setPlaceholderText(hint);
}

void SearchFilterInputField::setShowClear(bool show) {
    m_clear->setVisible(show);
}

bool SearchFilterInputField::showsClear() const {
    // Not isVisible(): that would be false as long as a parent is not shown, even with the icon
    // switched on.
    return !m_clear->isHidden();
}

bool SearchFilterInputField::eventFilter(QObject* watched, QEvent* event) {
    // Only the left button on an enabled input counts. The event goes on, so the line edit still
    // places its caret.
    if (watched == m_edit && event->type() == QEvent::MouseButtonPress && m_edit->isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        emit tapped();
    return QWidget::eventFilter(watched, event);
}

void SearchFilterInputField::paintEvent(QPaintEvent*) {
    // The same plain underline in every state.
    QPainter p(this);
    QColor line = toQColor(BuildContextX::colors(this).onSurfaceVariant);
    if (!isEnabled())
        line.setAlphaF(0.38);
    // The last pixel row; at a height of 40 this is y = 39.
    p.fillRect(QRect(0, height() - 1, width(), 1), line);
}

CircleActionButton::CircleActionButton(const QString& accessibleLabel, QWidget* parent)
    : QAbstractButton(parent) {
    setAccessibleName(accessibleLabel);
    setToolTip(accessibleLabel);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSize, kSize);
    bindUi(this, [this] { update(); });
}

void CircleActionButton::setIconName(const QString& name) {
    m_iconName = name;
    update();
}

void CircleActionButton::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1 px outline is not cut off: in 18 px the ellipse runs
    // from 0.5 to 17.5.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Pressed wins over hovered; in neither state is a brush set, which leaves just the outline.
    if (isDown() || underMouse()) {
        QColor touch = toQColor(colors.onSurface);
        touch.setAlphaF(isDown() ? 0.12 : 0.08);
        p.setBrush(touch);
    }
    p.setPen(QPen(toQColor(colors.outline ? colors.outline : colors.onSurface), 1));
    p.drawEllipse(circle);
    const QPixmap minus = materialIconPixmap(m_iconName, 12, toQColor(colors.onSurface), devicePixelRatioF());
    // Centred: (18 - 12) / 2 leaves 3 px on each side.
    p.drawPixmap(QRect((width() - 12) / 2, (height() - 12) / 2, 12, 12), minus);
}

FilterPopupBox::FilterPopupBox(double opacity, QWidget* parent) : QWidget(parent), m_opacity(opacity) {
    bindUi(this, [this] { update(); });
}

void FilterPopupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = toQColor(BuildContextX::colors(this).surfaceContainerHighest);
    // Scales the alpha the colour already has: an opacity of 0.9 gives 0.9 on an opaque colour and
    // 0.45 on a half-transparent one.
    fill.setAlphaF(fill.alphaF() * m_opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace orv
