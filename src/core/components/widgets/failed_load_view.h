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
    explicit FailedLoadView(AppScope& scope, QWidget* parent = nullptr);

    // The screen's own sentence in a language.
    using Text = std::function<QString(const AppLocalizations&)>;

    // text: the screen's own sentence; the cause's sentence follows on a
    // line of its own (nothing for FailureCause::none). Both follow the
    // interface language.
    void setFailure(Text text, FailureCause cause = FailureCause::none);
    // A sentence the screen has put in the current language (and puts
    // again when the language changes).
    void setFailure(const QString& text, FailureCause cause = FailureCause::none);

    QString text() const;
    QLabel* label() const { return m_label; }
    QPushButton* retryButton() const { return m_retry; }

private:
    QPointer<AppScope> m_scope;
    QLabel* m_label = nullptr;
    QPushButton* m_retry = nullptr;
    Text m_text;
    FailureCause m_cause = FailureCause::none;
    void applyTexts();
};

} // namespace orv
