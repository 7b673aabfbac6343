#include "modules/member/presentation/fields/field_builder.h"

#include <QAbstractListModel>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

#include "core/l10n/field_label_localizer.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/member/services/field_values.h"

namespace orv {

namespace {

constexpr int kCornerRadius = 4;
constexpr int kContentInset = 10;
constexpr int kLabelGap = 4;
constexpr double kValueTextPx = 14;
constexpr double kFloatingLabelPx = 12;
constexpr int kLeftLabelMin = 120;
constexpr int kLeftLabelMax = 200;
constexpr int kLeftLabelGap = 8;
constexpr int kArrowSize = 14;

} // namespace

// A selection list as drop-down entries: the caption on one line, the id
// in decimal as the value. Reads the shared list without copying it, so a
// list of thousands of texts costs nothing until it is shown.
class TxtEntriesModel : public QAbstractListModel {
public:
    TxtEntriesModel(QList<TxtModel> texts, QObject* parent)
        : QAbstractListModel(parent), m_texts(std::move(texts)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_texts.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_texts.size())
            return {};
        const TxtModel& t = m_texts.at(index.row());
        if (role == Qt::DisplayRole) {
            QString caption = t.txtName.value_or(QString());
            caption.replace(u'\n', u' ');
            return caption;
        }
        if (role == Qt::UserRole)
            return QString::number(t.id);
        return {};
    }

    // The row whose id reads as the value; -1 for none or an empty value.
    int rowOf(const QString& value) const {
        if (value.isEmpty())
            return -1;
        for (qsizetype i = 0; i < m_texts.size(); ++i) {
            if (QString::number(m_texts.at(i).id) == value)
                return int(i);
        }
        return -1;
    }

private:
    QList<TxtModel> m_texts;
};

namespace {

// A drop-down that shows its choice and never changes it: it opens no list
// and ignores the wheel and the keys that would pick another entry, while
// it still reads like any other field (a disabled one would grey out).
class FixedChoiceComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override {}

protected:
    // The style sheet that flattens the box drops its arrow: a 14-px one is
    // drawn at the end instead.
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Text));
        const QRectF box(width() - kArrowSize, (height() - kArrowSize) / 2.0, kArrowSize, kArrowSize);
        QPainterPath arrow;
        arrow.moveTo(box.left() + 3.5, box.top() + 5.5);
        arrow.lineTo(box.right() - 3.5, box.top() + 5.5);
        arrow.lineTo(box.center().x(), box.bottom() - 4.5);
        arrow.closeSubpath();
        p.drawPath(arrow);
    }

    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    void keyPressEvent(QKeyEvent* event) override {
        // Tab and its kin still move the focus on.
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
            QComboBox::keyPressEvent(event);
        else
            event->ignore();
    }
};

TextStyle valueStyle(const QWidget* w) {
    return BuildContextX::theme(w).textTheme.bodyMedium.withSize(kValueTextPx, 1.2);
}

} // namespace

// The outlined box around a field's control, with the label floating on its
// top border (always floating, as the value is read-only).
//
// A page shows hundreds of these and repaints them all whenever a value
// beneath changes, so a paint only fills: the straight edges are 1-px
// rectangles and only the four small corners are stroked. Stroking the
// whole rounded box, and clipping out the label with a path, rasterises
// every row of the box each time and hands the spans to the thread pool.
class FieldBuilder::Outline : public QWidget {
public:
    Outline(QWidget* control, const QString& label, QWidget* parent) : QWidget(parent), m_label(label) {
        const AppThemeData& theme = BuildContextX::theme(this);
        m_labelFont = toQFont(theme.textTheme.bodyLarge.withSize(kFloatingLabelPx, 1));
        m_labelColor = toQColor(theme.inputDecoration.labelColor);
        m_borderColor = toQColor(theme.inputDecoration.borderColor);
        const QFontMetrics fm(m_labelFont);
        m_labelHeight = fm.height();
        if (!m_label.isEmpty())
            m_labelAdvance = int(std::ceil(QFontMetricsF(m_labelFont).horizontalAdvance(m_label))) + 1;
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(kContentInset, top() + kContentInset, kContentInset, kContentInset);
        box->addWidget(control);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        placeLabel();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width();
        const int h = height();
        const int y0 = top();
        // The box's border runs through the middle of its outermost pixels:
        // straight from kCorner on, rounded before.
        const int straightW = std::max(0, w - 2 * kCorner);
        const int straightH = std::max(0, h - y0 - 2 * kCorner);
        if (m_gapRight > m_gapLeft) {
            // The border breaks where the label stands.
            p.fillRect(QRect(kCorner, y0, std::max(0, m_gapLeft - kCorner), 1), m_borderColor);
            p.fillRect(QRect(m_gapRight, y0, std::max(0, w - kCorner - m_gapRight), 1), m_borderColor);
        } else {
            p.fillRect(QRect(kCorner, y0, straightW, 1), m_borderColor);
        }
        p.fillRect(QRect(kCorner, h - 1, straightW, 1), m_borderColor);
        p.fillRect(QRect(0, y0 + kCorner, 1, straightH), m_borderColor);
        p.fillRect(QRect(w - 1, y0 + kCorner, 1, straightH), m_borderColor);

        p.setRenderHint(QPainter::Antialiasing);
        // A square cap ends each arc on the pixel edge where the straight
        // part starts.
        p.setPen(QPen(m_borderColor, 1, Qt::SolidLine, Qt::SquareCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(corners(QRectF(0.5, y0 + 0.5, w - 1, h - y0 - 1)));

        if (!m_label.isEmpty()) {
            p.setFont(m_labelFont);
            p.setPen(m_labelColor);
            p.drawText(m_labelRect, Qt::AlignLeft | Qt::AlignVCenter, m_elidedLabel);
        }
    }

private:
    // Where the rounding ends: the radius and the half pixel the border
    // stands in from the edge.
    static constexpr int kCorner = kCornerRadius + 1;

    // The four rounded corners of the box as open arcs.
    static QPainterPath corners(const QRectF& box) {
        const double d = 2 * kCornerRadius;
        QPainterPath path;
        path.arcMoveTo(box.left(), box.top(), d, d, 180);
        path.arcTo(box.left(), box.top(), d, d, 180, -90);
        path.arcMoveTo(box.right() - d, box.top(), d, d, 90);
        path.arcTo(box.right() - d, box.top(), d, d, 90, -90);
        path.arcMoveTo(box.right() - d, box.bottom() - d, d, d, 0);
        path.arcTo(box.right() - d, box.bottom() - d, d, d, 0, -90);
        path.arcMoveTo(box.left(), box.bottom() - d, d, d, 270);
        path.arcTo(box.left(), box.bottom() - d, d, d, 270, -90);
        return path;
    }

    // The label and the gap in the top border follow the width; kept until
    // it changes, as a paint would otherwise shape the text anew.
    void placeLabel() {
        m_gapLeft = m_gapRight = 0;
        if (m_label.isEmpty())
            return;
        const int textWidth = std::min(m_labelAdvance, width() - 1 - 2 * kContentInset);
        m_gapLeft = kContentInset - kLabelGap;
        m_gapRight = m_gapLeft + textWidth + 2 * kLabelGap;
        m_labelRect = QRectF(kContentInset, 0, textWidth, m_labelHeight);
        m_elidedLabel =
            QFontMetrics(m_labelFont).elidedText(m_label, Qt::ElideRight, int(m_labelRect.width()));
    }

    // Half the label stands above the border.
    int top() const { return (m_labelHeight + 1) / 2; }

    QString m_label;
    QFont m_labelFont;
    QColor m_labelColor;
    QColor m_borderColor;
    int m_labelHeight = 0;
    int m_labelAdvance = 0;
    int m_gapLeft = 0;
    int m_gapRight = 0;
    QRectF m_labelRect;
    QString m_elidedLabel;
};

FieldBuilder::FieldBuilder(const ResolvedViewFieldModel& cell, const TxtMap& txtMap, const QString& value,
                           FieldLayoutType layout, QWidget* parent)
    : QWidget(parent), m_kind(kindOf(cell.field)), m_layout(layout),
      m_label(FieldLabelLocalizer::resolve(BuildContextX::l10n(this), cell.field.fieldSys,
                                           cell.field.fieldLabel)) {
    QWidget* control = buildControl(cell, txtMap, value);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kLeftLabelGap);
    if (layout == FieldLayoutType::labelLeft) {
        m_leftLabel = new QLabel(m_label, this);
        m_leftLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_leftLabel->setMinimumWidth(kLeftLabelMin);
        m_leftLabel->setMaximumWidth(kLeftLabelMax);
        m_leftLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        applyTextStyle(m_leftLabel,
                       BuildContextX::theme(this).textTheme.labelMedium.withSize(11, 1).withWeight(500));
        row->addWidget(m_leftLabel, 0, Qt::AlignTop);
        row->addWidget(new Outline(control, QString(), this), 1, Qt::AlignTop);
    } else {
        // A cell over several rows keeps its field at the top.
        row->addWidget(new Outline(control, m_label, this), 1, Qt::AlignTop);
    }
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

FieldBuilder::Kind FieldBuilder::kindOf(const FieldModel& field) {
    const QString type = field.fieldTypeName.toLower();
    if (type == u"combo")
        return Kind::combo;
    if (type == u"date")
        return Kind::date;
    return Kind::text;
}

void FieldBuilder::setValue(const QString& value) {
    if (m_combo) {
        m_combo->setCurrentIndex(m_entries->rowOf(value));
        return;
    }
    m_edit->setText(m_kind == Kind::date ? FieldValues::dateText(value) : value);
    m_edit->setCursorPosition(0);
}

QWidget* FieldBuilder::buildControl(const ResolvedViewFieldModel& cell, const TxtMap& txtMap,
                                    const QString& value) {
    const QFont font = toQFont(valueStyle(this));
    if (m_kind == Kind::combo) {
        m_combo = new FixedChoiceComboBox(this);
        m_entries = new TxtEntriesModel(txtMap.value(cell.field.fieldSys), m_combo);
        m_combo->setModel(m_entries);
        m_combo->setCurrentIndex(m_entries->rowOf(value));
        // The size does not depend on thousands of entries.
        m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_combo->setMinimumContentsLength(1);
        m_combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_combo->setFrame(false);
        // Flat inside the outline, like the text fields; the arrow stays.
        setBareInput(m_combo);
        m_combo->setFont(font);
        m_combo->setIconSize(QSize(14, 14));
        return m_combo;
    }
    m_edit = new QLineEdit(m_kind == Kind::date ? FieldValues::dateText(value) : value, this);
    m_edit->setReadOnly(true);
    m_edit->setFont(font);
    m_edit->setCursorPosition(0);
    // The outline around it is the field's border.
    setBareInput(m_edit);
    m_edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return m_edit;
}

} // namespace orv
