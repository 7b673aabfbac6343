#pragma once

#include <functional>

#include <QStackedLayout>
#include <QString>

#include "core/components/widgets/failed_load_view.h"
#include "core/scope/async_value.h"

class QLabel;
class QWidget;

namespace orv {

class AppLocalizations;
class AppScope;

// The person page's own texts and the two views its parts share.
class MemberPageTexts {
public:
    static QString loadFailed(const AppLocalizations& l10n);

    // A centred label that keeps a notice in the current language.
    static QLabel* noticeLabel(QWidget* parent, std::function<QString(const AppLocalizations&)> text);
    // A running progress indicator, centred.
    static QWidget* progressIndicator(QWidget* parent);
};

// The pages of a view that waits for the person page's state: a progress
// indicator and the failed load (the load-failure text, its cause and
// "Erneut versuchen"), then the caller's own pages.
class PageLoadStack : public QStackedLayout {
public:
    PageLoadStack(AppScope& scope, QWidget* parent);

    QWidget* progress() const { return m_progress; }
    FailedLoadView* failure() const { return m_failure; }
    void showProgress() { setCurrentWidget(m_progress); }

    // Shows the progress indicator or the failed load and answers false;
    // with data answers true and leaves the showing to the caller.
    template <class T> bool settle(const AsyncValue<T>& state) {
        if (state.hasValue())
            return true;
        if (state.isLoading()) {
            setCurrentWidget(m_progress);
            return false;
        }
        m_failure->setFailure(&MemberPageTexts::loadFailed, state.errorCause());
        setCurrentWidget(m_failure);
        return false;
    }

private:
    QWidget* m_progress = nullptr;
    FailedLoadView* m_failure = nullptr;
};

} // namespace orv
