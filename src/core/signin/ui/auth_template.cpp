/*
 * Builds the page frame from nested layouts: a slot for the title bar, a scroll area with the
 * centred column, and the notice bar at the bottom. The constructor creates these parts once, and
 * applyStyle() sets what depends on the theme, the header graphic included. Pages put their own
 * controls into form().
 */
#include "core/signin/ui/auth_template.h"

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
    // Lets the area grow with the viewport. Without it the area would keep its own size and the
    // stretches inside could not centre the column.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* area = new QWidget;
    scroll->setWidget(area);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() switches this on, so it has to be cleared after that call for the page's surface
    // colour to show through.
    area->setAutoFillBackground(false);
    m_root->addWidget(scroll, 1);

    auto* centre = new QHBoxLayout(area);
    centre->setContentsMargins(24, 0, 24, 0);
    auto* column = new QWidget(area);
    column->setMaximumWidth(columnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addStretch(1);
    // The large factor lets the column take the width first, up to its maximum. In a 600 pixel
    // viewport 552 remain inside the margins: the column gets 320 and each side 116.
    centre->addWidget(column, 1000);
    centre->addStretch(1);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Together with the stretch at the end this centres the content vertically.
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

    m_notice = new NoticeBar(this);
    m_root->addWidget(m_notice);

    bindUi(this, [this] { applyStyle(); });
}

void AuthTemplate::applyStyle() {
    const ColorScheme& colors = BuildContextX::colors(this);
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(colors.surface));
    setPalette(p);

    // An image wins over an icon. Scaling keeps the proportions, so 300 x 100 becomes 150 x 50.
    if (!m_image.isNull()) {
        m_header->setPixmap(
            m_image.scaled(imageSize, imageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_header->show();
    } else if (m_icon) {
        m_header->setPixmap(
            materialIconPixmap(*m_icon, iconSize, toQColor(colors.primary), devicePixelRatioF()));
        m_header->show();
    } else {
        m_header->hide();
    }
    applyTextStyle(m_title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));
}

QString AuthTemplate::title() const {
    return m_title->text();
}

void AuthTemplate::setTitle(const QString& title) {
    m_title->setText(title);
}

void AuthTemplate::setTitleBar(QWidget* titleBar) {
    // Needed before the delete: passing the current bar again would otherwise destroy the widget
    // that is about to be inserted.
    if (titleBar == m_titleBar)
        return;
    delete m_titleBar;
    m_titleBar = titleBar;
    if (m_titleBar)
        m_root->insertWidget(0, m_titleBar);
}

void AuthTemplate::showNotice(const QString& text, std::chrono::milliseconds duration) {
    m_notice->showNotice(text, duration);
}

QString AuthTemplate::notice() const {
    return m_notice->notice();
}

} // namespace orv
