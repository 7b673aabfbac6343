#include "core/shell/titlebar/desktop_title_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "core/config/app_environment.h"
#include "core/navigation/shell_session.h"
#include "core/scope/app_scope.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/shell/titlebar/window_buttons.h"
#include "core/shell/views/shell_views.h"
#include "core/theme/theme_controller.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr QRgb kDarkBar = 0xFF252525;
constexpr QRgb kLightBar = 0xFFEBEBEB;
constexpr int kSidePadding = 16;
constexpr int kSearchPadding = 6;
constexpr int kLogoSize = 24;

// The program's logo: the image from the resources when the build has it,
// else a drawn mark of the same size.
class LogoMark : public QWidget {
public:
    explicit LogoMark(QWidget* parent) : QWidget(parent), m_image(productLogo()) {
        setFixedSize(kLogoSize, kLogoSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_image.isNull()) {
            p.drawPixmap(rect(), m_image);
            return;
        }
        const ColorScheme& s = BuildContextX::colors(this);
        p.setPen(QPen(toQColor(s.primary), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(s.primary));
        p.drawEllipse(QRectF(rect()).adjusted(9, 9, -9, -9));
    }

private:
    QPixmap m_image;
};

} // namespace

DesktopTitleBar::DesktopTitleBar(AppScope& scope, Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_session(&scope.read(shellSessionProvider)),
      m_views(scope.read(shellViewsProvider)) {
    setObjectName(QStringLiteral("desktopTitleBar"));
    setFixedHeight(kHeight);

    // The search area lies behind the row, centred on the whole bar.
    m_searchArea = new QWidget(this);
    m_searchArea->setObjectName(QStringLiteral("titleBarSearchArea"));
    auto* searchBox = new QVBoxLayout(m_searchArea);
    searchBox->setContentsMargins(0, kSearchPadding, 0, kSearchPadding);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(leadingInset(), 0, kSidePadding, 0);
    row->setSpacing(0);
    m_logo = new LogoMark(this);
    row->addWidget(m_logo);
    row->addSpacing(8);
    row->addStretch(1);
    m_right = new TitleBarRight(*m_session, scope.read(themeControllerProvider), m_views, this);
    row->addWidget(m_right);
    m_buttons = new WindowButtons(this);
    row->addWidget(m_buttons);

    connect(m_session, &StateHolder::changed, this, &DesktopTitleBar::syncSearch);
    bindUi(this, [this] { update(); });
    syncSearch();
}

int DesktopTitleBar::searchAreaMaxWidth() const {
    return width() >= kWideBar ? kSearchMaxWide : kSearchMaxNarrow;
}

void DesktopTitleBar::syncSearch() {
    const std::optional<int> tenant =
        m_options.showSearch && m_session ? m_session->state().activeTenantId() : std::nullopt;
    if (m_searchControl && tenant == m_searchTenant) {
        placeSearchArea(); // the right part may have changed its width
        return;
    }
    auto* box = static_cast<QVBoxLayout*>(m_searchArea->layout());
    if (m_searchControl) {
        // The change may come from inside the old control: let it finish.
        m_searchControl->hide();
        box->removeWidget(m_searchControl);
        m_searchControl->deleteLater();
    }
    m_searchTenant = tenant;
    if (tenant) {
        m_searchControl = m_views.createSearchPanel(
            {.tenantId = *tenant, .onPanelClosed = m_options.onSearchClosed}, m_searchArea);
    } else {
        // An empty box of the field's height while there is nothing to search.
        m_searchControl = new QWidget(m_searchArea);
        m_searchControl->setObjectName(QStringLiteral("emptySearchBox"));
        m_searchControl->setFixedHeight(kEmptySearchHeight);
        m_searchControl->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    box->addWidget(m_searchControl, 0, Qt::AlignVCenter);
    m_searchControl->show();
    placeSearchArea();
}

bool DesktopTitleBar::focusSearchField() {
    if (!m_searchTenant || !m_searchControl || !m_searchControl->isVisible())
        return false;
    m_searchControl->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void DesktopTitleBar::placeSearchArea() {
    // Centred and at most 720 (900 on a wide bar) wide. It stays clear of
    // the logo and the right part, which lie in front of it, so that they
    // never cover the search field.
    const int leftPart = leadingInset() + m_logo->width() + 8;
    const int rightPart = kSidePadding + m_right->sizeHint().width() + m_buttons->sizeHint().width();
    const int clear = std::max(leftPart, rightPart);
    const int w = std::max(0, std::min(searchAreaMaxWidth(), width() - 2 * clear));
    m_searchArea->setGeometry((width() - w) / 2, 0, w, height());
    m_searchArea->lower();
}

int DesktopTitleBar::leadingInset() const {
    return AppEnv::track() == AppEnvironment::stable ? kSidePadding : kRibbonInset;
}

bool DesktopTitleBar::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The right part grows and shrinks with the user's name and the session.
    if (event->type() == QEvent::LayoutRequest)
        placeSearchArea();
    return handled;
}

void DesktopTitleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSearchArea();
}

void DesktopTitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = BuildContextX::theme(this).brightness == Brightness::dark;
    p.fillRect(rect(), QColor::fromRgba(dark ? kDarkBar : kLightBar));
}

void DesktopTitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void DesktopTitleBar::mouseMoveEvent(QMouseEvent* event) {
    // The window manager moves the window; starting only once the pointer
    // really moved keeps the double click working.
    if (m_pressAt && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressAt.reset();
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
    }
    QWidget::mouseMoveEvent(event);
}

void DesktopTitleBar::mouseReleaseEvent(QMouseEvent* event) {
    m_pressAt.reset();
    QWidget::mouseReleaseEvent(event);
}

void DesktopTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressAt.reset();
        m_buttons->toggleMaximize();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace orv
