#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "core/utils/result.h"

class QLabel;
class QPushButton;

namespace orv {

class AppLocalizations;
class AppScope;

// What a screen shows in place of data that failed to load: the screen's
// sentence, the cause when no answer of the server came, and "Erneut
// versuchen", which runs every failed load again at once. The loads run
// again by themselves too, when the connection or the session is back and
// when a tab is shown (FailedLoadRetry).
class FailedLoadView : public QWidget {
    Q_OBJECT

public:
    // block: centred in the room of the data it stands for; row: the text
    // beside its button, for a part of a form or pane; line: a row of one
    // line for a bar, the text cut short with an ellipsis (whole in its
    // tooltip) where the room ends.
    enum class Shape { block, row, line };

    explicit FailedLoadView(AppScope& scope, QWidget* parent = nullptr, Shape shape = Shape::block);

    // The screen's own sentence in a language.
    using Text = std::function<QString(const AppLocalizations&)>;

    // text: the screen's own sentence; the cause's sentence follows on a
    // line of its own (nothing for FailureCause::none). Both follow the
    // interface language.
    void setFailure(Text text, FailureCause cause = FailureCause::none);
    // A sentence the screen has put in the current language (and puts
    // again when the language changes).
    void setFailure(const QString& text, FailureCause cause = FailureCause::none);
    // The failure's own why: the cause's sentence, or for the server's own
    // answer its message (when it has one).
    void setFailure(Text text, const Failure& failure);

    // The whole text, also where a row shows it cut short.
    QString text() const;
    QLabel* label() const { return m_label; }
    QPushButton* retryButton() const { return m_retry; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showText();

    QPointer<AppScope> m_scope;
    Shape m_shape = Shape::block;
    QString m_full;
    QLabel* m_label = nullptr;
    QPushButton* m_retry = nullptr;
    Text m_text;
    FailureCause m_cause = FailureCause::none;
    // The server's message, said when there is no cause.
    QString m_answer;
    void applyTexts();
};

} // namespace orv
