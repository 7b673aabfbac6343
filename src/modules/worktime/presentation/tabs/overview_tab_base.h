#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QPointer>

#include <QString>
#include <QWidget>

#include "core/components/widgets/failed_load_view.h"
#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/utils/result.h"

class QScrollArea;
class QVBoxLayout;

namespace orv {

class ActiveTenantIdNotifier;
class YearDateNavigatorWidget;

// What the three overview tabs share: the active tenant they follow and one
// body that each change replaces, be it the progress indicator, the error
// line or the content.
class OverviewTabBase : public QWidget {
    Q_OBJECT

public:
    // The error line; empty when none.
    QString errorText() const { return m_errorText; }
    bool isLoading() const { return m_loading; }
    // On a phone, while the content shows: the year navigator above it.
    YearDateNavigatorWidget* yearNavigator() const;

protected:
    OverviewTabBase(AppScope& scope, QWidget* parent);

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
    // "Fehler: " and the message, in the current language; a load that
    // brought no answer of the server names its cause and offers to load
    // again (the server's own answer stays as it is: asking again changes
    // nothing).
    void showError(const Failure& failure);
    // The tab's sentence and the cause, with "Erneut versuchen".
    void showFailure(FailedLoadView::Text text, FailureCause cause);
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
    void replaceBody(QWidget* body);

    bool m_following = false;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
    QString m_errorText;
    bool m_loading = false;
    QPointer<YearDateNavigatorWidget> m_yearNavigator;
};

} // namespace orv
