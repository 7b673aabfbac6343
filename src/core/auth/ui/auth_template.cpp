/*
 * Lays out a page with a header picture, a title and a form in a centred, scrolling column, an
 * optional title bar above it and a timed notice below. The constructor builds the widgets once,
 * without theme fonts or colours. applyStyle(), handed to bindUi(), fills those in and decides
 * what the header shows.
 */
#include "core/auth/ui/auth_template.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

AuthTemplate::AuthTemplate(const QString& title, std::optional<char16_t> icon, const QPixmap& image,
                           QWidget* parent)
    : QWidget(parent), m_icon(icon), m_image(image) {
    setAutoFillBackground(true);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    // A short window still reaches every control: the centred column
    // scrolls instead of being cut.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget is stretched to the viewport, which gives the stretches in the column room
    // to centre it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* area = new QWidget;
    scroll->setWidget(area);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns this flag on, so it has to be cleared after that call;
    // otherwise the area would paint over the page's surface colour.
    area->setAutoFillBackground(false);
    m_root->addWidget(scroll, 1);

    auto* centre = new QHBoxLayout(area);
    centre->setContentsMargins(24, 0, 24, 0);
    auto* column = new QWidget(area);
    column->setMaximumWidth(columnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addStretch(1);
    // The factor 1000 against 1 on each side gives the column nearly all the width until it
    // reaches columnWidth; the side stretches then share what is left.
    centre->addWidget(column, 1000);
    centre->addStretch(1);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    m_header = new QLabel(column);
    m_header->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_header);
    layout->addSpacing(16);
    m_title = new QLabel(title, column);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addSpacing(32);
    m_form = new QVBoxLayout;
    m_form->setSpacing(0);
    layout->addLayout(m_form);
    layout->addStretch(1);

    // A child of the page and not of the scroll area, so it stays at the bottom edge while the
    // column scrolls.
    m_notice = new QLabel(this);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setAutoFillBackground(true);
    m_notice->setContentsMargins(16, 14, 16, 14);
    m_notice->hide();
    m_root->addWidget(m_notice);
    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);

    bindUi(this, [this] { applyStyle(); });
}

void AuthTemplate::applyStyle() {
    const ColorScheme& colors = BuildContextX::colors(this);
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(colors.surface));
    setPalette(p);

    // An image wins over an icon. It is scaled from the untouched m_image each time, so repeated
    // restyling does not blur it.
    if (!m_image.isNull()) {
        m_header->setPixmap(
            m_image.scaled(imageSize, imageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_header->show();
    } else if (m_icon) {
        // The icon is drawn in the theme's primary colour and so has to be made anew with each
        // style.
        m_header->setPixmap(
            materialIconPixmap(*m_icon, iconSize, toQColor(colors.primary), devicePixelRatioF()));
        m_header->show();
    } else {
        m_header->hide();
    }
    applyTextStyle(m_title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));

    // The snackbar look: inverse surface.
    applyTextStyle(m_notice, BuildContextX::textStyle(this, UITextRole::body, UIRegion::snackbar)
                                 .withColor(colors.onInverseSurface));
    QPalette np = m_notice->palette();
    np.setColor(QPalette::Window, toQColor(colors.inverseSurface));
    m_notice->setPalette(np);
}

QString AuthTemplate::title() const {
    return m_title->text();
}

void AuthTemplate::setTitle(const QString& title) {
    m_title->setText(title);
}

void AuthTemplate::setTitleBar(QWidget* titleBar) {
    // Without this check, passing the current bar again would delete it and then insert the dead
    // pointer.
    if (titleBar == m_titleBar)
        return;
    // The template owns its bar: a replaced one is destroyed here, and null just removes it.
    delete m_titleBar;
    m_titleBar = titleBar;
    if (m_titleBar)
        m_root->insertWidget(0, m_titleBar);
}

void AuthTemplate::showNotice(const QString& text, std::chrono::milliseconds duration) {
    m_notice->setText(text);
    m_notice->show();
    // Starting a running timer restarts it, so a second notice gets its full duration and is not
    // hidden by the first one's end.
    m_noticeTimer.start(duration);
}

QString AuthTemplate::notice() const {
    // isVisibleTo() asks whether the notice would show if the page did, so the answer also holds
    // while the page itself is hidden.
    return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

} // namespace orv
