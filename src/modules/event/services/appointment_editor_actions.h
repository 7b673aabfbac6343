#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "core/scope/app_scope.h"
#include "core/scope/state_holder.h"
#include "core/utils/callback.h"
#include "modules/event/state/appointment_input_notifier.h"

namespace orv {

class RoomAvailabilityCheck;

// What the save and delete actions need of the editor on screen. The
// editor implements it; it must outlive the actions it hands it to.
class AppointmentEditorHost {
public:
    virtual ~AppointmentEditorHost() = default;

    // Whether the editor is still on screen; once false, an action only
    // ends.
    virtual bool isShown() const = 0;
    // A yes/no question; done gets true only for the confirm button (false
    // for cancel and for a dismissed question).
    virtual void askConfirmation(const QString& title, const QString& message, const QString& cancelLabel,
                                 const QString& confirmLabel, Callback<bool> done) = 0;
    // Switches to the form tab and runs afterFrame once it has been drawn.
    virtual void showFormTab(std::function<void()> afterFrame) = 0;
    // Opens the form tab's room selection; closed runs when it was closed.
    virtual void showRoomSelection(std::function<void()> closed) = 0;
};

// The editor's Save and Delete with their checks, the room-availability
// question for new appointments, the busy flag and the error line. Both
// actions work on the editor's state holder (appointmentInputNotifierProvider
// for key) and end silently when the user changed the values while a check
// or a question was open.
class AppointmentEditorActions : public StateHolder {
    Q_OBJECT

public:
    // afterSave and afterDelete run after a successful save or delete (the
    // editor closes with them).
    AppointmentEditorActions(AppScope& scope, AppointmentInputKey key, AppointmentEditorHost& host,
                             std::function<void()> afterSave, std::function<void()> afterDelete,
                             QObject* parent = nullptr);
    ~AppointmentEditorActions() override;

    // Set while an action runs; the editor then takes no pointer input and
    // disables both buttons.
    bool isBusy() const { return m_busy; }
    // Set only by an availability check that failed; cleared by the next
    // save.
    const std::optional<QString>& errorLine() const { return m_errorLine; }

    // done runs when the action has ended, whichever way, never inside the
    // call and only while this object lives.
    void save(std::function<void()> done = {});
    void remove(std::function<void()> done = {});

private:
    void setBusy(bool busy);
    void setErrorLine(std::optional<QString> line);
    void askRoomOccupied(const AppointmentInputState& s, std::function<void()> done);
    void backToRoomSelection(std::function<void()> done);
    void commit(std::function<void()> done);
    bool unchangedSince(const AppointmentInputState& s) const;
    void end(std::function<void()> done);
    // Ends an action that set the busy flag: every way out clears it.
    void finish(std::function<void()> done);
    const AppLocalizations& l10n() const;

    AppScope& m_scope;
    AppointmentInputKey m_key;
    AppointmentEditorHost& m_host;
    std::function<void()> m_afterSave;
    std::function<void()> m_afterDelete;
    Watch<AppointmentInputNotifier> m_input;
    Watch<RoomAvailabilityCheck> m_check;
    bool m_busy = false;
    std::optional<QString> m_errorLine;
};

} // namespace orv
