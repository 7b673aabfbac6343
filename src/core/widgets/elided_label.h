#pragma once

#include <QStringList>
#include <QWidget>

namespace orv {

// A text of at most maxLines lines, wrapped at word boundaries and cut with
// an ellipsis where it does not fit (QLabel cannot elide more than one
// line). Text colour is the palette's WindowText.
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
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Laid {
        QStringList lines;
        bool elided = false;
    };
    Laid layoutFor(int width) const;

    QString m_text;
    int m_maxLines = 1;
    int m_lineHeight = 0;
};

} // namespace orv
