/*
 * Shows a short message and hides it again by itself. showNotice() sets the text, shows the label
 * and starts a single-shot timer whose timeout hides it, while the bindUi callback supplies the
 * theme's colours and text style.
 */
#include "core/components/widgets/notice_bar.h"

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

NoticeBar::NoticeBar(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAutoFillBackground(true);
    setContentsMargins(16, 14, 16, 14);
    hide();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    bindUi(this, [this] {
        const ColorScheme& colors = BuildContextX::colors(this);
        applyTextStyle(this, BuildContextX::textStyle(this, UITextRole::body, UIRegion::snackbar)
                                 .withColor(colors.onInverseSurface));
        QPalette p = palette();
        p.setColor(QPalette::Window, toQColor(colors.inverseSurface));
        setPalette(p);
    });
}

void NoticeBar::showNotice(const QString& text, std::chrono::milliseconds duration) {
    setText(text);
    show();
    // Starting a running timer restarts it: a message arriving 3 s into a 4 s notice still gets
    // its full 4 s.
    m_timer.start(duration);
}

QString NoticeBar::notice() const {
    // Asked relative to the parent, so a notice on a page that is itself hidden still counts as
    // shown.
    return isVisibleTo(parentWidget()) ? text() : QString();
}

} // namespace orv
