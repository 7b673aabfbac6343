#pragma once

#include <memory>

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_web_view.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace orv {

class AppointmentWebEnvironment;
class AppointmentWebRuntime;
class LoadStateView;

// An appointment's web page. The environment is made once and kept while
// the tab lives; a retry after a failure makes a new web view in it.
class AppointmentDetailTab : public QWidget {
    Q_OBJECT

public:
    AppointmentDetailTab(const QString& link, AppointmentWebRuntime& runtime, QString dataFolder,
                         QWidget* parent = nullptr);
    ~AppointmentDetailTab() override;

    bool isReady() const { return m_ready; }
    bool isLoading() const { return m_loading; }
    bool isFailed() const { return m_failed; }
    int reloadCount() const { return m_reloadCounter; }
    AppointmentWebView* webView() const { return m_view; }
    AppointmentWebEnvironment* environment() const { return m_environment.get(); }
    QPushButton* retryButton() const { return m_retry; }

    void retry();

private:
    void prepare();
    void showError();
    void render();
    void makeView();
    void retranslate();

    QString m_link;
    QUrl m_url;
    AppointmentWebRuntime& m_runtime;
    QString m_dataFolder;
    std::unique_ptr<AppointmentWebEnvironment> m_environment;
    bool m_ready = false;
    bool m_loading = true;
    bool m_failed = false;
    int m_reloadCounter = 0;
    int m_viewCounter = -1; // the counter the current view was made for

    QStackedLayout* m_pages = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_failedPage = nullptr;
    QLabel* m_failedText = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_webPage = nullptr;
    QPointer<AppointmentWebView> m_view;
    QProgressBar* m_progress = nullptr;
};

// Page 2 of the appointment editor: asks for the detail link only for a
// stored appointment and only once it is made (the editor makes it the
// first time the tab is opened). A failed link says why, with "Erneut
// versuchen"; it loads again with the program's failed loads.
class AppointmentDetailSlot : public QWidget {
    Q_OBJECT

public:
    AppointmentDetailSlot(AppScope& scope, int appointmentId, int tenantId, int userId,
                          QWidget* parent = nullptr);

    AppointmentDetailTab* detailTab() const { return m_tab; }
    // "Erneut versuchen" of a failed link.
    QPushButton* retryButton() const;

private:
    void watchLink();
    void render();
    void retranslate();

    AppScope& m_scope;
    AppointmentDetailLinkKey m_key;
    int m_userId;
    Watch<AppointmentDetailLinkNotifier> m_link;
    LoadStateView* m_state = nullptr;
    QLabel* m_message = nullptr;
    AppointmentDetailTab* m_tab = nullptr;
};

} // namespace orv
