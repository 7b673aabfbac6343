#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/components/widgets/notice_bar.h"

class QLabel;
class QVBoxLayout;

namespace orv {

// Where a sign-in page sends the user ("/", "/login-confirmation",
// "/dashboard"); the frame hands the router's go() in.
using AuthNavigate = std::function<void(const QString& location)>;

// The frame of the sign-in pages and the update page: the window's title
// bar on top (handed in by the frame), below it, centred, a column at most
// 320 pixels wide with the header graphic, the title and the page's form.
// The header is the image (150 x 150, scaled to fit) when there is one,
// else the icon (72 pixels, primary colour), else nothing.
class AuthTemplate : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 320;
    static constexpr int imageSize = 150;
    static constexpr int iconSize = 72;
    static constexpr std::chrono::milliseconds noticeDuration = NoticeBar::defaultDuration;

    explicit AuthTemplate(const QString& title, std::optional<char16_t> icon = std::nullopt,
                          const QPixmap& image = QPixmap(), QWidget* parent = nullptr);

    // The column the page fills with its controls; they stretch to its width.
    QVBoxLayout* form() const { return m_form; }

    QString title() const;
    void setTitle(const QString& title);
    QLabel* header() const { return m_header; }

    // Puts the window's title bar (without search) above the page; the
    // page takes it over. Null removes it.
    void setTitleBar(QWidget* titleBar);
    QWidget* titleBar() const { return m_titleBar; }

    // A short message at the bottom of the page for the given time.
    void showNotice(const QString& text, std::chrono::milliseconds duration = noticeDuration);
    // The message shown now; empty when none.
    QString notice() const;

private:
    void applyStyle();

    QVBoxLayout* m_root = nullptr;
    QVBoxLayout* m_form = nullptr;
    QPointer<QWidget> m_titleBar;
    QLabel* m_header = nullptr;
    QLabel* m_title = nullptr;
    NoticeBar* m_notice = nullptr;
    std::optional<char16_t> m_icon;
    QPixmap m_image;
};

} // namespace orv
