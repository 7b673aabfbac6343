/*
 * Combines a line edit, an error line below it and a hand-placed label that rests in the field or
 * floats on its top border. Changes of text, focus, geometry, error and style all lead to
 * placeLabel(), which lays the label out at once when the field is visible and otherwise leaves it
 * pending for showEvent() or labelGeometry(). restyle() prepares the fonts and the height that
 * layoutLabel() relies on.
 */
#include "core/components/widgets/app_text_field.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

// Size of the floating label relative to the input text: an input size of 16 gives a label of 12.
constexpr double kFloatScale = 0.75;
// Free space left and right of the floating text, where the label's background covers the border.
constexpr int kLabelGap = 4;

// The width of a label text in a font. Forms show the same few labels
// again and again, and measuring one shapes its text anew, so the widths
// are kept for the program's life (a handful of texts per font and
// language; the cache starts over should it ever grow large).
int labelWidth(const QFont& font, const QString& text) {
    if (text.isEmpty())
        return 0;
    static QHash<QString, int> widths;
    // The newline keeps the font's part of the key apart from the text.
    const QString key = font.key() + QChar(u'\n') + text;
    if (const auto found = widths.constFind(key); found != widths.cend())
        return *found;
    if (widths.size() >= 512)
        widths.clear();
    const int width = QFontMetrics(font).horizontalAdvance(text);
    widths.insert(key, width);
    return width;
}

} // namespace

// The label drawn over the field; it lets every pointer event through.
class AppTextField::FloatingLabel : public QWidget {
public:
    explicit FloatingLabel(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QString text;
    QColor color;
    QColor background; // invalid: none
    int inset = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (background.isValid())
            p.fillRect(rect(), background);
        p.setPen(color);
        p.setFont(font());
        p.drawText(rect().adjusted(inset, 0, -inset, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
};

AppTextField::AppTextField(const QString& label, QWidget* parent) : QWidget(parent), m_labelText(label) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(4);
    m_edit = new QLineEdit(this);
    column->addWidget(m_edit);
    m_error = new QLabel(this);
    m_error->setContentsMargins(12, 0, 12, 0);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    // Not added to the column layout: layoutLabel() sets its geometry by hand, over the edit.
    m_label = new FloatingLabel(this);
    m_label->raise();
    // Focus given to the whole widget goes to the line edit.
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The edit's focus changes and moves are watched here, since the label depends on them as well
    // as on the text.
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The label is placed first, so a receiver of textChanged already finds it in its new
        // position.
        placeLabel();
        emit textChanged(t);
    });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { emit submitted(m_edit->text()); });
    bindUi(this, [this] { restyle(); });
}

QString AppTextField::text() const {
    return m_edit->text();
}

void AppTextField::setText(const QString& text) {
    m_edit->setText(text);
}

void AppTextField::setLabel(const QString& label) {
    m_labelText = label;
    placeLabel();
}

bool AppTextField::isLabelFloating() const {
    return m_edit->hasFocus() || !m_edit->text().isEmpty();
}

QRect AppTextField::labelGeometry() const {
    // A hidden field may still have its layout outstanding, so it is done on demand before the
    // geometry is read.
    if (m_labelPending)
        const_cast<AppTextField*>(this)->layoutLabel();
    return m_label->geometry();
}

void AppTextField::setErrorText(const QString& error) {
    // Stored before placeLabel() runs, because layoutLabel() takes the label's colour from it.
    m_errorText = error;
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    setFieldError(m_edit, !error.isEmpty());
    placeLabel();
}

QAction* AppTextField::addTrailingAction(const QIcon& icon, const QString& toolTip) {
    QAction* action = m_edit->addAction(icon, QLineEdit::TrailingPosition);
    action->setToolTip(toolTip);
    return action;
}

void AppTextField::restyle() {
    const AppThemeData& theme = BuildContextX::theme(this);
    const TextStyle input = theme.textTheme.bodyLarge;
    m_restingFont = toQFont(input);
    m_floatingFont = toQFont(input.withSize(input.fontSize * kFloatScale, 1));
    // Also sets the top margin, rounded up: with a height of 15 the margin is 8 and the label
    // starts 15 / 2 = 7 above the edit, so it stays inside the widget.
    m_floatingHeight = QFontMetrics(m_floatingFont).height();
    m_edit->setFont(m_restingFont);
    applyTextStyle(m_error, theme.inputDecoration.errorStyle);
    // Half the floating label stands above the field's border.
    layout()->setContentsMargins(0, (m_floatingHeight + 1) / 2, 0, 0);
    placeLabel();
}

void AppTextField::placeLabel() {
    // isVisible() is also false while a parent is hidden, so a form under construction does this
    // work once, when shown.
    if (!isVisible()) {
        m_labelPending = true;
        return;
    }
    layoutLabel();
}

void AppTextField::layoutLabel() {
    m_labelPending = false;
    const InputDecorationSettings& in = BuildContextX::theme(this).inputDecoration;
    const bool floating = isLabelFloating();
    const bool error = !m_errorText.isEmpty();

    m_label->text = m_labelText;
    m_label->setVisible(!m_labelText.isEmpty());
    // An error outranks focus, and focus outranks the normal label colour.
    m_label->color =
        toQColor(error ? in.errorBorderColor : (m_edit->hasFocus() ? in.focusedBorderColor : in.labelColor));

    const QRect edit = m_edit->geometry();
    if (floating) {
        m_label->setFont(m_floatingFont);
        m_label->inset = kLabelGap;
        m_label->background = toQColor(in.fillColor);
        // A text 40 wide gives a label 48 wide. It starts one gap further left, and paintEvent()
        // insets the text by the same gap, so the text itself begins at the content padding.
        const int w = labelWidth(m_floatingFont, m_labelText) + 2 * kLabelGap;
        const int h = m_floatingHeight;
        m_label->setGeometry(edit.x() + in.contentPaddingHorizontal - kLabelGap, edit.y() - h / 2, w, h);
    } else {
        m_label->setFont(m_restingFont);
        m_label->inset = 0;
        // An invalid colour makes paintEvent() skip the fill, so the resting label leaves the
        // field behind it visible.
        m_label->background = QColor();
        const int x = edit.x() + in.contentPaddingHorizontal + 1;
        m_label->setGeometry(x, edit.y(), std::max(0, edit.right() - x - in.contentPaddingHorizontal),
                             edit.height());
    }
    m_label->raise();
    m_label->update();

    // The hint shows only while the label floats: a resting label lies
    // where the hint would be drawn.
    const QColor hint = floating || m_labelText.isEmpty() ? toQColor(in.hintColor) : QColor(Qt::transparent);
    QPalette palette = m_edit->palette();
    // The palette is set only when the hint colour really changes, which spares the edit a
    // needless palette change on every keystroke.
    if (palette.color(QPalette::PlaceholderText) != hint) {
        palette.setColor(QPalette::PlaceholderText, hint);
        m_edit->setPalette(palette);
    }
}

bool AppTextField::eventFilter(QObject* watched, QEvent* event) {
    // The filter runs before the edit handles the event, but Qt has already updated focus and
    // geometry by then, so layoutLabel() reads the new values.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
                              event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeLabel();
    return QWidget::eventFilter(watched, event);
}

void AppTextField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLabel();
}

void AppTextField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_labelPending)
        layoutLabel();
}

} // namespace orv
