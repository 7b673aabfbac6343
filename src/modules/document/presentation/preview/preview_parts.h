#pragma once

#include <functional>

#include <QToolButton>
#include <QWidget>

#include "modules/document/services/preview/document_preview_rules.h"

class QBoxLayout;
class QLabel;

namespace orv {

class AppScope;
class FailedLoadView;

// An icon button of the preview modes: the same icon, marked while its
// mode is in force.
class PreviewModeButton : public QToolButton {
    Q_OBJECT

public:
    struct Params {
        QString tooltip{};
        QString iconName{}; // Material icon name
        bool selected = false;
        std::function<void()> onPressed;
    };

    explicit PreviewModeButton(Params params, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

private:
    void paintIcon();

    QString m_iconName;
    bool m_selected = false;
};

// One line of the document's information: a label, the value as
// selectable text ("-" when empty) and, for a copyable non-empty value, a
// button that puts it on the clipboard.
class InfoRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int labelWidth = 120;

    InfoRow(QString label, QString value, bool copyable, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;
    QString valueText() const;
    QToolButton* copyButton() const { return m_copy; }

private:
    QString m_value;
    QLabel* m_label = nullptr;
    QLabel* m_valueLabel = nullptr;
    QToolButton* m_copy = nullptr;
};

// What stands in place of a preview whose address could not be obtained:
// a file icon and a title above the failed load, which says the page's
// sentence, why (the cause, or the server's own answer) and offers
// "Erneut versuchen".
class PreviewErrorView : public QWidget {
    Q_OBJECT

public:
    explicit PreviewErrorView(AppScope& scope, QWidget* parent = nullptr);

    FailedLoadView* failure() const { return m_failure; }
    QString titleText() const;
    // The sentence, and the cause on a line of its own.
    QString messageText() const;

private:
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    FailedLoadView* m_failure = nullptr;
};

// A page with a centred progress indicator, shown while something loads.
QWidget* makePreviewProgressPage(QWidget* parent);

// The two mode buttons, large then details, added to a row. Their tooltips
// follow the language; a press asks for the button's mode.
struct PreviewModeButtons {
    PreviewModeButton* large = nullptr;
    PreviewModeButton* details = nullptr;

    static PreviewModeButtons add(QBoxLayout* row, DocumentPreviewMode mode,
                                  const std::function<void(DocumentPreviewMode)>& onPressed);
    void select(DocumentPreviewMode mode) const;
};

} // namespace orv
