#pragma once

#include <array>

#include <QStringList>
#include <QWidget>

namespace orv {

// A text of at most maxLines lines, wrapped at word boundaries and cut with
// an ellipsis where it does not fit (QLabel cannot elide more than one
// line). Text colour is the palette's WindowText. A cut text shows whole
// in a tooltip, unless the label was given a tooltip of its own.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ElidedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    int maxLines() const { return m_maxLines; }
    void setMaxLines(int lines);

    // Height of one line in pixels; 0 uses the font's line spacing.
    void setLineHeight(int pixels);
    int lineHeight() const;

    // The lines as drawn at the current width, and whether text was cut.
    QStringList displayedLines() const { return layoutFor(width()).lines; }
    bool isElided() const { return layoutFor(width()).elided; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Laid {
        QStringList lines;
        bool elided = false;
    };
    // The lines at a width, from the cache while the text, the line limit
    // and the font stay those it was laid out with: a layout pass asks the
    // few widths (the natural one among them) several times before the paint
    // asks one of them once more.
    Laid layoutFor(int width) const;
    Laid computeLayout(int width) const;
    void forgetLayouts();

    struct Cached {
        int width = -1;
        Laid laid;
    };

    QString m_text;
    int m_maxLines = 1;
    int m_lineHeight = 0;
    mutable std::array<Cached, 4> m_cache; // the widths asked last
    mutable size_t m_nextCache = 0;
    mutable int m_naturalWidth = -1; // the text's width in the current font
};

} // namespace orv
