#pragma once

#include "core/signin/ui/auth_template.h"

class QLabel;
class QPushButton;

namespace orv {

class UpdaterChannel;

// The page at "/update", shown while the gateway refuses this version: it
// hands the update over to the native updater. When the updater finds
// nothing newer, or fails (or is missing), a notice at the bottom says so
// and the button can be pressed again; once it has taken the update over,
// it reports for itself.
class UpdateRequiredPage : public AuthTemplate {
    Q_OBJECT

public:
    static constexpr char16_t systemUpdateIcon = 0xe8d7;

    explicit UpdateRequiredPage(UpdaterChannel& updater, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }
    QPushButton* updateButton() const { return m_update; }

private:
    void checkForUpdates();

    UpdaterChannel& m_updater;
    QLabel* m_message = nullptr;
    QPushButton* m_update = nullptr;
};

} // namespace orv
