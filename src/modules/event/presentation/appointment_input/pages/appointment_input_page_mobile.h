#pragma once

#include <functional>

#include <QWidget>

#include "modules/event/presentation/appointment_input/sections/appointment_input_content.h"

class QLabel;

namespace orv {

class AppScope;

// The appointment editor as a full page, for the layouts that push pages
// instead of opening dialogs: an app bar with the page's title above the
// editor, inset 12. A successful save or delete runs closed.
class AppointmentInputPageMobile : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAppBarHeight = 56;
    static constexpr int kInset = 12;

    AppointmentInputPageMobile(AppScope& scope, AppointmentEditorArgs args,
                               AppointmentEditorIdentity identity, std::function<void()> closed,
                               QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    AppointmentInputContent* content() const { return m_content; }

private:
    QLabel* m_title = nullptr;
    AppointmentInputContent* m_content = nullptr;
};

} // namespace orv
