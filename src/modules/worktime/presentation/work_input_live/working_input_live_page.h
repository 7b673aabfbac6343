#pragma once

#include <functional>

#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"

class QLabel;
class QPushButton;

namespace orv {

class WorkingInputLiveContent;

// The live capture as a full page on a phone: a title bar with "Zeit
// erfassen" and a close button over the live content. closed runs when
// the user closes it and after a clock-out or a discard went through; a
// kept timer leaves the page open.
class WorkingInputLivePage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAppBarHeight = 56;

    WorkingInputLivePage(AppScope& scope, std::function<void()> closed, QWidget* parent = nullptr,
                         const AppClock* clock = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QPushButton* closeButton() const { return m_close; }
    WorkingInputLiveContent* content() const { return m_content; }

private:
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    WorkingInputLiveContent* m_content = nullptr;
};

} // namespace orv
