#pragma once

#include <QFont>
#include <QIcon>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

namespace orv {

// A text field in the theme's input look: outlined, rounded 10, filled with
// the surface colour. The label sits inside the empty field and floats onto
// the top border when the field is focused or filled; the line edit's hint
// (placeholder) shows only while the label floats, never under it. An error
// text turns the border red and shows below the field.
class AppTextField : public QWidget {
    Q_OBJECT

public:
    explicit AppTextField(const QString& label = QString(), QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);

    QString label() const { return m_labelText; }
    void setLabel(const QString& label);
    bool isLabelFloating() const;
    // Where the label is drawn, in this widget's coordinates (tests, layout).
    QRect labelGeometry() const;

    QString errorText() const { return m_errorText; }
    void setErrorText(const QString& error);

    // An icon button at the end of the field.
    QAction* addTrailingAction(const QIcon& icon, const QString& toolTip = QString());

signals:
    void textChanged(const QString& text);
    // Return or Enter in the field.
    void submitted(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class FloatingLabel;

    void restyle();
    // Places the label now when the field shows, else once it shows: a
    // field being built is moved, resized and filled many times first.
    void placeLabel();
    void layoutLabel();

    QLineEdit* m_edit = nullptr;
    FloatingLabel* m_label = nullptr;
    QLabel* m_error = nullptr;
    QString m_labelText;
    QString m_errorText;
    bool m_labelPending = true;
    // The label's two fonts, worked out once per style.
    QFont m_restingFont;
    QFont m_floatingFont;
    int m_floatingHeight = 0;
};

} // namespace orv
