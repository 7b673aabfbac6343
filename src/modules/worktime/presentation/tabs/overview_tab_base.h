#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QPointer>

#include <QString>
#include <QWidget>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/load_state_view.h"
#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/utils/result.h"
#include "modules/worktime/presentation/tabs/overview_texts.h"

class QScrollArea;
class QVBoxLayout;

namespace orv {

class ActiveTenantIdNotifier;
class YearDateNavigatorWidget;

// What the overview tabs share: the active tenant they follow, and the
// progress indicator, the failed load or the content, of which each change
// shows one (the content built anew).
class OverviewTabBase : public QWidget {
    Q_OBJECT

public:
    // The failed load's text; empty when none.
    QString errorText() const;
    bool isLoading() const;
    // On a phone, while the content shows: the year navigator above it.
    YearDateNavigatorWidget* yearNavigator() const;

protected:
    // failed: the tab's sentence for a failed load.
    OverviewTabBase(AppScope& scope, QWidget* parent,
                    FailedLoadView::Text failed = &OverviewTexts::overviewLoadFailed);

    // Starts following the active tenant and the language; the derived
    // tab calls it once its members stand.
    void follow();
    // Watches what the tab shows of a tenant (none: nothing).
    virtual void bindTenant(std::optional<int> tenant) = 0;
    // Shows the current values.
    virtual void rebuild() = 0;

    // Shows the progress indicator or the error line and answers true
    // while value has none.
    template <class T> bool showPending(const AsyncValue<T>& value) {
        if (value.isLoading())
            showLoading();
        else if (value.hasError())
            showError(value.failure());
        return !value.hasValue();
    }

    void showLoading();
    // The tab's sentence and why, with "Erneut versuchen", in place of the
    // content (the content of other data would mislead).
    void showError(const Failure& failure);
    void showContent(QWidget* content);

    struct YearNavigation {
        QDateTime year;
        std::function<void()> previous;
        std::function<void()> next;
    };
    // The content; on a phone below the year navigator, which goes with it
    // while the tab loads or failed.
    void showYearContent(QWidget* content, YearNavigation navigation);

    // A vertically scrolling column with 32 px free at its end.
    static QScrollArea* scrolling(QWidget* content, QVBoxLayout** column);

    AppScope& m_scope;
    // The phone's arrangement (the scope's device type).
    const bool m_mobile;
    ActiveTenantIdNotifier& m_tenant;
    std::optional<int> m_boundTenant;

private:
    void tenantChanged();
    void dropContent();

    bool m_following = false;
    LoadStateView* m_state;
    QPointer<QWidget> m_content;
    QPointer<YearDateNavigatorWidget> m_yearNavigator;
};

} // namespace orv
