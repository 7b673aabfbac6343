#pragma once

#include <chrono>

#include <QLabel>
#include <QTimer>

namespace orv {

// A short-lived message at the bottom of a page (the toolkit's snack bar):
// inverse surface, centred text, hidden again after its time. A new
// message replaces the one shown.
class NoticeBar : public QLabel {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDuration{4000};

    explicit NoticeBar(QWidget* parent = nullptr);

    void showNotice(const QString& text, std::chrono::milliseconds duration = defaultDuration);
    // The message shown now; empty when none.
    QString notice() const;

private:
    QTimer m_timer;
};

} // namespace orv
