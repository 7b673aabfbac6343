/*
 * Shows the web page behind an appointment's detail link, with one page each for a message, a
 * failure and the web view. AppointmentDetailSlot waits for the link and then builds an
 * AppointmentDetailTab for it. In the tab, prepare() checks the link and gets the environment, and
 * render() picks the page from the flags and makes the view when one is due. Signals from the view
 * change the flags and call render() again.
 */
#include "modules/event/presentation/appointment_input/tabs/appointment_detail_tab.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/theme/ui/build_context.h"
#include "modules/event/presentation/appointment_input/appointment_input_texts.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_web_view.h"

namespace orv {

namespace {

QLabel* centredText(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A centred text with a retry button below it.
QWidget* failedPage(QWidget* parent, QLabel*& text, QPushButton*& retry) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    text = centredText(page);
    column->addWidget(text);
    retry = new QPushButton(page);
    retry->setFlat(true);
    retry->setCursor(Qt::PointingHandCursor);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// An http link, a link without a host or one that strict parsing rejects counts as a failed page
// and is not loaded.
bool usableLink(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

AppointmentDetailTab::AppointmentDetailTab(const QString& link, AppointmentWebRuntime& runtime,
                                           QString dataFolder, QWidget* parent)
    : QWidget(parent), m_link(link), m_url(link, QUrl::StrictMode), m_runtime(runtime),
      m_dataFolder(std::move(dataFolder)) {
    m_pages = new QStackedLayout(this);
    m_message = centredText(this);
    m_pages->addWidget(m_message);
    m_failedPage = failedPage(this, m_failedText, m_retry);
    m_pages->addWidget(m_failedPage);
    m_webPage = new QWidget(this);
    auto* webLayout = new QVBoxLayout(m_webPage);
    webLayout->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_webPage);
    m_progress = new QProgressBar(m_webPage);
    // A range of 0 to 0 makes Qt show a busy bar without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    connect(m_retry, &QPushButton::clicked, this, &AppointmentDetailTab::retry);
    bindUi(this, [this] { retranslate(); });
    // The flags have to be set before the first render(), which makes the web view only when
    // m_ready is true.
    if (!m_link.isEmpty() && m_runtime.isAvailable())
        prepare();
    render();
}

// Members are destroyed before the QWidget base deletes its children, so without this delete
// m_environment would go while the view still exists.
AppointmentDetailTab::~AppointmentDetailTab() {
    // The views belong to the environment's profile: they go first.
    delete m_view;
}

void AppointmentDetailTab::retranslate() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    if (m_link.isEmpty())
        m_message->setText(AppointmentInputTexts::noLink(l));
    else
        m_message->setText(AppointmentInputTexts::webViewUnsupported(l));
    m_failedText->setText(AppointmentInputTexts::linkFailed(l));
    m_retry->setText(AppointmentInputTexts::retry(l));
}

// Sets m_ready only with a usable link and an environment. An environment from an earlier try is
// used again. The bad link branch only sets flags, because both callers render afterwards.
void AppointmentDetailTab::prepare() {
    if (!usableLink(m_url)) {
        m_failed = true;
        m_loading = false;
        return;
    }
    if (!m_environment) {
        m_environment = m_runtime.createEnvironment(m_dataFolder);
        if (!m_environment) {
            showError();
            return;
        }
    }
    m_ready = true;
}

void AppointmentDetailTab::showError() {
    m_loading = false;
    m_failed = true;
    render();
}

// Raising m_reloadCounter is what asks render() for a new view. On the first load the counters are
// 0 and -1, so a view is made and both become 0; a retry makes them 1 and 0, so the next one is
// made. The flags are reset before prepare(), which may set them to failed again.
void AppointmentDetailTab::retry() {
    m_failed = false;
    m_loading = true;
    m_ready = false;
    ++m_reloadCounter;
    prepare();
    render();
}

void AppointmentDetailTab::makeView() {
    delete m_view;
    // Noted before load(), so a render() set off by the new view's signals finds equal counters
    // and does not make another view.
    m_viewCounter = m_reloadCounter;
    m_view = m_environment->createView(m_webPage);
    m_webPage->layout()->addWidget(m_view);
    connect(m_view, &AppointmentWebView::pageStarted, this, [this] {
        m_loading = true;
        m_failed = false;
        render();
    });
    connect(m_view, &AppointmentWebView::pageFinished, this, [this] {
        // m_failed stays as it is, so a finish reported after a failure does not hide the failed
        // page.
        m_loading = false;
        render();
    });
    connect(m_view, &AppointmentWebView::pageFailed, this, &AppointmentDetailTab::showError);
    m_view->load(m_url);
}

// The order of the checks matters: a missing link or runtime wins over a failure, and a failure
// over the web page.
void AppointmentDetailTab::render() {
    if (m_link.isEmpty() || !m_runtime.isAvailable()) {
        m_pages->setCurrentWidget(m_message);
        return;
    }
    if (m_failed) {
        m_pages->setCurrentWidget(m_failedPage);
        return;
    }
    m_pages->setCurrentWidget(m_webPage);
    if (m_ready && m_viewCounter != m_reloadCounter)
        makeView();
    m_progress->setGeometry(0, 0, m_webPage->width(), m_progress->height());
    m_progress->setVisible(m_loading);
    // A view made after the bar is stacked above it and would cover it.
    m_progress->raise();
}

AppointmentDetailSlot::AppointmentDetailSlot(AppScope& scope, int appointmentId, int tenantId, int userId,
                                             QWidget* parent)
    : QWidget(parent), m_scope(scope), m_key{.appointmentId = appointmentId, .tenantId = tenantId},
      m_userId(userId) {
    m_state = new LoadStateView(scope, &AppointmentInputTexts::linkFailed, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_state);
    m_message = centredText(m_state);
    m_state->addPage(m_message);
    bindUi(this, [this] { retranslate(); });
    // An appointment that is not stored yet has no id above 0; m_link then stays empty and
    // render() shows the text for a missing link.
    if (appointmentId > 0)
        watchLink();
    render();
}

void AppointmentDetailSlot::retranslate() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    m_message->setText(AppointmentInputTexts::noLink(l));
}

QPushButton* AppointmentDetailSlot::retryButton() const {
    return m_state->failure()->retryButton();
}

void AppointmentDetailSlot::watchLink() {
    m_link = m_scope.watch(appointmentDetailLinkProvider, m_key);
    connect(m_link.get(), &StateHolder::changed, this, &AppointmentDetailSlot::render);
}

void AppointmentDetailSlot::render() {
    if (m_key.appointmentId <= 0 || !m_link) {
        m_state->showPage(m_message);
        return;
    }
    const QString* link = m_state->settle(m_link->state());
    if (!link)
        return;
    // The tab is built once, from the first link that arrives. Later changes show the same tab
    // again, with its loaded page.
    if (!m_tab) {
        const QString folder = appointmentWebDataFolder(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), m_userId);
        m_tab = new AppointmentDetailTab(*link, m_scope.read(appointmentWebRuntimeProvider), folder, m_state);
    }
    m_state->showPage(m_tab);
}

} // namespace orv
