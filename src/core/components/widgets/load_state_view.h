#pragma once

#include <QPointer>
#include <QWidget>

#include "core/components/widgets/failed_load_view.h"
#include "core/scope/async_value.h"
#include "core/utils/result.h"

class QStackedLayout;

namespace orv {

class AppScope;

// What a view that shows loaded data shows: a running progress indicator
// while the data loads, the failed load (the view's sentence, why on a line
// of its own, and "Erneut versuchen") when it failed, else the view's own
// page. A page once shown is not hidden by its reload: the progress
// indicator waits while the reload runs, and a failed reload is said in a
// line above the page, with the same button.
//
// A view that shows other data (another tenant, another record) calls
// showProgress() first: the page of the data before is then no longer its.
class LoadStateView : public QWidget {
    Q_OBJECT

public:
    enum class Showing { progress, failure, page };

    // failed: the view's sentence for its failed load, in a language.
    LoadStateView(AppScope& scope, FailedLoadView::Text failed, QWidget* parent = nullptr);

    // A page of the view's own; shown by showPage().
    void addPage(QWidget* page);
    // Removes a page the view replaces, and deletes it later (a change may
    // come from inside the page's own signal).
    void dropPage(QWidget* page);

    // The view's own busy page (a sentence under the indicator, a height
    // of its own) in place of the program's progress indicator, which goes.
    void setProgressPage(QWidget* page);
    // The view's own page for a failure in place of the data (a heading
    // above the failed load), in place of the plain failed load; failure
    // is the failed load on it, which says the failure. The failure of a
    // reload while a page shows stays the line above the page. Set before
    // a failure shows: one shown goes with the page it was on.
    void setFailurePage(QWidget* page, FailedLoadView* failure);
    void showProgress();
    // In place of the data; above the page when one shows.
    void showFailure(const Failure& failure);
    // Shows a page (added when it is not yet), and no failure.
    void showPage(QWidget* page);

    // Shows what the state calls for while it has no value and answers
    // null; with a value answers it and leaves the page to the view.
    template <class T> const T* settle(const AsyncValue<T>& state) {
        if (state.hasValue())
            return &state.value();
        if (state.hasError())
            showFailure(state.failure());
        else if (!(state.previousValue() && showing() == Showing::page))
            showProgress();
        return nullptr;
    }

    Showing showing() const;
    // What shows, in a view's own names for the three.
    template <class E> E showingAs(E progress, E failure, E page) const {
        const Showing now = showing();
        return now == Showing::progress ? progress : now == Showing::failure ? failure : page;
    }
    // What showProgress() shows.
    QWidget* progressPage() const { return m_progress; }
    // The page that shows, or was shown last; null when none.
    QWidget* currentPage() const;
    // The failure said, in place of the data or above the page; empty
    // when none shows.
    QString failureText() const;
    // The failure in place of the data, and the one above the page.
    FailedLoadView* failure() const { return m_failure; }
    FailedLoadView* failureLine() const { return m_line; }

    // The program's running progress indicator, centred in a holder.
    static QWidget* progressIndicator(QWidget* parent = nullptr);

private:
    FailedLoadView::Text m_failedText;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_progress = nullptr;
    FailedLoadView* m_failure = nullptr;
    // What shows a failure in place of the data: m_failure, or the view's
    // own page that holds it.
    QWidget* m_failurePage = nullptr;
    FailedLoadView* m_line = nullptr;
    QPointer<QWidget> m_page;
};

} // namespace orv
