#pragma once

#include <functional>

#include <QStackedLayout>
#include <QString>

#include "core/scope/async_value.h"

class QLabel;
class QWidget;

namespace orv {

class AppLocalizations;

// The person page's own texts and the two views its parts share.
class MemberPageTexts {
public:
    static QString loadFailed(const AppLocalizations& l10n);

    // A centred label that keeps the load-failure text in the current language.
    static QLabel* loadFailureLabel(QWidget* parent);
    // A centred label that keeps a notice in the current language.
    static QLabel* noticeLabel(QWidget* parent, std::function<QString(const AppLocalizations&)> text);
    // A running progress indicator, centred.
    static QWidget* progressIndicator(QWidget* parent);
};

// The pages of a view that waits for the person page's state: a progress
// indicator and the load-failure text, then the caller's own pages.
class PageLoadStack : public QStackedLayout {
public:
    explicit PageLoadStack(QWidget* parent);

    QWidget* progress() const { return m_progress; }
    QLabel* failure() const { return m_failure; }
    void showProgress() { setCurrentWidget(m_progress); }

    // Shows the progress indicator or the failure text and answers false;
    // with data answers true and leaves the showing to the caller.
    template <class T> bool settle(const AsyncValue<T>& state) {
        if (state.hasValue())
            return true;
        setCurrentWidget(state.isLoading() ? m_progress : static_cast<QWidget*>(m_failure));
        return false;
    }

private:
    QWidget* m_progress = nullptr;
    QLabel* m_failure = nullptr;
};

} // namespace orv
