#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace orv {

class ElidedLabel;

// One row of the filter panel: the label in a column 165 px wide, the
// editor in the remaining width and, when given, an action button at the
// end; aligned at the top, 10 px of space below.
class SearchFilterRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLabelWidth = 165;

    SearchFilterRow(const QString& label, QWidget* editor, QWidget* action = nullptr,
                    QWidget* parent = nullptr);

    QString label() const;
    void setLabel(const QString& label);
    QWidget* editor() const { return m_editor; }
    QWidget* action() const { return m_action; }

private:
    ElidedLabel* m_label;
    QWidget* m_editor;
    QWidget* m_action;
};

// The dense one-line input of every filter editor: no frame but a plain
// underline, and a close icon at the end while the owner says there is
// something to clear. Reports the user's edits only, never text set by
// code.
class SearchFilterInputField : public QWidget {
    Q_OBJECT

public:
    struct Params {
        QString hint{};
        bool enabled = true;
        bool numeric = false; // a number keyboard where there is one
    };

    explicit SearchFilterInputField(Params params, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* clearButton() const { return m_clear; }
    QString text() const;
    // Replaces the text, caret at the end; reports nothing.
    void setText(const QString& text);
    void setHint(const QString& hint);
    void setShowClear(bool show);
    bool showsClear() const;

signals:
    void changed(const QString& text);
    void editingComplete();
    void submitted(const QString& text);
    void tapped();
    void clearRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_clear;
};

// The round button that removes a row: an 18 px circle with an outline
// around a 12 px minus, announced to assistive technology by its label.
// The add menu's trigger shows the same circle with a plus.
class CircleActionButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSize = 18;

    explicit CircleActionButton(const QString& accessibleLabel, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kSize, kSize}; }
    // A Material icon name; "remove" (the minus) unless set.
    void setIconName(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName = QStringLiteral("remove");
};

// The rounded box of the choice list and the add menu: the theme's highest
// surface container colour, at the given opacity, corners of 12 px.
class FilterPopupBox : public QWidget {
    Q_OBJECT

public:
    explicit FilterPopupBox(double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_opacity;
};

} // namespace orv
