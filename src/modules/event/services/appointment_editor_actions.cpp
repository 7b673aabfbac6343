/*
 * Carries out saving and deleting for the appointment editor, one at a time, and tells of its busy
 * flag and error line through changed. A save is checked for room and title; a stored appointment
 * then goes straight to commit, a new one first through the room check and, if the room is taken,
 * through a question to the user. The done callback is passed along the path taken and handed to
 * postToUi at its end. Once busy is set, a path has to clear it again, mostly through finish.
 */
#include "modules/event/services/appointment_editor_actions.h"

#include <QPointer>

#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "modules/event/models/appointment_texts.h"
#include "modules/event/services/room_booking_conflict.h"

namespace orv {

// m_input is looked up with m_key, as the parameter has been moved from by then. The host is kept
// by reference and has to live as long as it is used here.
AppointmentEditorActions::AppointmentEditorActions(AppScope& scope, AppointmentInputKey key,
                                                   AppointmentEditorHost& host,
                                                   std::function<void()> afterSave,
                                                   std::function<void()> afterDelete, QObject* parent)
    : StateHolder(parent), m_scope(scope), m_key(std::move(key)), m_host(host),
      m_afterSave(std::move(afterSave)), m_afterDelete(std::move(afterDelete)),
      m_input(scope.watch(appointmentInputNotifierProvider, m_key)),
      m_check(scope.watch(checkRoomAvailabilityProvider)) {}

AppointmentEditorActions::~AppointmentEditorActions() = default;

const AppLocalizations& AppointmentEditorActions::l10n() const {
    return m_scope.read(appLocalizationsProvider).l10n();
}

// Emits only on a real change, so clearing a flag that is already clear, as finish may do, causes
// no signal.
void AppointmentEditorActions::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

void AppointmentEditorActions::setErrorLine(std::optional<QString> line) {
    if (m_errorLine == line)
        return;
    m_errorLine = std::move(line);
    emit changed();
}

// An empty done is skipped, because calling an empty std::function throws.
void AppointmentEditorActions::end(std::function<void()> done) {
    if (done)
        postToUi(this, std::move(done));
}

void AppointmentEditorActions::finish(std::function<void()> done) {
    setBusy(false);
    end(std::move(done));
}

// Compares the whole state, so a change in one field counts. It is also false when the input
// holder is gone or has no value.
bool AppointmentEditorActions::unchangedSince(const AppointmentInputState& s) const {
    return m_input && m_input->state().hasValue() && m_input->state().value() == s;
}

void AppointmentEditorActions::save(std::function<void()> done) {
    // A second request while one is running only ends its own done. It must not use finish, which
    // would clear the busy flag of the running one.
    if (m_busy || !m_input) {
        end(std::move(done));
        return;
    }
    // Removes the message of the last attempt, even if this one stops at a missing room or title.
    setErrorLine(std::nullopt);
    const std::optional<AppointmentInputState> current = m_input->state().valueOrNull();
    if (!current) {
        end(std::move(done));
        return;
    }
    // A copy, kept through the steps that follow as the state the user asked to save.
    const AppointmentInputState s = *current;
    AppMessageBus& bus = m_scope.read(appMessageBusProvider);
    // No room and room 0 are treated alike. Room comes before title, so a form that lacks both
    // gives one warning, about the room. Busy is not set yet, hence end and not finish.
    if (!s.selectedRoomId || *s.selectedRoomId == 0) {
        bus.warning(AppointmentTexts::noRoom(l10n()), {.persistent = false});
        end(std::move(done));
        return;
    }
    if (s.title.trimmed().isEmpty()) {
        bus.warning(AppointmentTexts::noTitle(l10n()), {.persistent = false});
        end(std::move(done));
        return;
    }
    setBusy(true);
    // Edits of a stored appointment are saved without asking.
    if (s.appointmentId != 0) {
        commit(std::move(done));
        return;
    }
    const RoomBookingRequest request{.end = s.endDate,
                                     .fullDay = s.isAllDay,
                                     .roomId = *s.selectedRoomId,
                                     .start = s.startDate,
                                     .tenantId = m_key.tenantId};
    m_check->check(request, this, [this, s, done = std::move(done)](Result<bool> free) mutable {
        // Two different answers: an empty result means the check itself failed and nothing is
        // known about the room, while a value of false means it is taken.
        if (!free) {
            if (m_host.isShown())
                setErrorLine(AppointmentTexts::availabilityNotChecked(l10n()));
            finish(std::move(done));
            return;
        }
        // With the editor gone from view nothing is asked and nothing is saved.
        if (!m_host.isShown()) {
            finish(std::move(done));
            return;
        }
        // Typed meanwhile (a focused field still takes keys): the user
        // saves again when ready.
        if (!unchangedSince(s)) {
            finish(std::move(done));
            return;
        }
        if (free.value())
            commit(std::move(done));
        else
            askRoomOccupied(s, std::move(done));
    });
}

void AppointmentEditorActions::askRoomOccupied(const AppointmentInputState& s, std::function<void()> done) {
    // The fallback stays if the selected id is not among the available rooms. The id can be read
    // without a test, since save has turned away a state without one.
    QString roomName = AppointmentTexts::roomFallbackName(l10n());
    for (const RoomModel& entry : s.availableRooms) {
        if (entry.id == *s.selectedRoomId) {
            roomName = entry.name;
            break;
        }
    }
    // The answer may come after this object is destroyed. The callback then does nothing, and done
    // is not run either.
    QPointer<AppointmentEditorActions> self(this);
    m_host.askConfirmation(
        AppointmentTexts::occupiedTitle(l10n()), AppointmentTexts::occupiedMessage(l10n(), roomName),
        AppointmentTexts::occupiedCancel(l10n()), AppointmentTexts::occupiedConfirm(l10n()),
        [self, s, done = std::move(done)](bool createAnyway) mutable {
            if (!self)
                return;
            if (!self->m_host.isShown()) {
                self->finish(std::move(done));
                return;
            }
            // Comes before the comparison: a user who declines is led back to the room choice even
            // if the form has changed since.
            if (!createAnyway) {
                self->backToRoomSelection(std::move(done));
                return;
            }
            // Compared once more, as the form may have changed while the question stood.
            if (!self->unchangedSince(s)) {
                self->finish(std::move(done));
                return;
            }
            self->commit(std::move(done));
        });
}

// Shows the form first and the room choice only after that, each step waiting for the host's
// callback. done runs when the room choice has called back.
void AppointmentEditorActions::backToRoomSelection(std::function<void()> done) {
    QPointer<AppointmentEditorActions> self(this);
    m_host.showFormTab([self, done = std::move(done)]() mutable {
        if (!self)
            return;
        if (!self->m_host.isShown()) {
            self->finish(std::move(done));
            return;
        }
        // Busy ends before the room choice opens, not after it.
        self->setBusy(false);
        self->m_host.showRoomSelection([self, done = std::move(done)]() mutable {
            if (!self)
                return;
            self->finish(std::move(done));
        });
    });
}

void AppointmentEditorActions::commit(std::function<void()> done) {
    // Tested again, because the room check and the question may lie between save and this call.
    if (!m_input) {
        finish(std::move(done));
        return;
    }
    m_input->saveAppointment(this, [this, done = std::move(done)](bool saved) mutable {
        // If the editor is no longer shown, neither the error message nor m_afterSave follows,
        // whether or not the save worked.
        if (!m_host.isShown()) {
            finish(std::move(done));
            return;
        }
        if (!saved) {
            m_scope.read(appMessageBusProvider)
                .error(AppointmentTexts::saveFailed(l10n()), {.persistent = false});
            finish(std::move(done));
            return;
        }
        // The callback closes the editor, which may take this object with it.
        QPointer<AppointmentEditorActions> self(this);
        // Handed over before m_afterSave, while this object is sure to exist; afterwards self
        // tells whether the busy flag can still be touched.
        if (done)
            postToUi(this, done);
        if (m_afterSave)
            m_afterSave();
        if (self)
            setBusy(false);
    });
}

void AppointmentEditorActions::remove(std::function<void()> done) {
    if (m_busy || !m_input) {
        end(std::move(done));
        return;
    }
    // Set before the question, so that no save and no second delete can start while it stands.
    setBusy(true);
    const std::optional<AppointmentInputState> current = m_input->state().valueOrNull();
    // Only for the text of the question; a state without a value does not stop the delete.
    const QString title = current ? current->title : QString();
    QPointer<AppointmentEditorActions> self(this);
    m_host.askConfirmation(
        AppointmentTexts::deleteTitle(l10n()), AppointmentTexts::deleteMessage(l10n(), title),
        AppointmentTexts::deleteCancel(l10n()), AppointmentTexts::deleteConfirm(l10n()),
        [self, done = std::move(done)](bool confirmed) mutable {
            if (!self)
                return;
            // Declined, editor no longer shown and input holder gone all end the same way, with
            // nothing deleted.
            if (!confirmed || !self->m_host.isShown() || !self->m_input) {
                self->finish(std::move(done));
                return;
            }
            self->m_input->deleteAppointment(self, [self, done = std::move(done)](bool deleted) mutable {
                if (!self)
                    return;
                if (done)
                    postToUi(self.data(), done);
                // After a failed delete m_afterDelete is not called. If it is called, it may
                // destroy this object, so self is tested again below.
                if (deleted && self->m_host.isShown() && self->m_afterDelete)
                    self->m_afterDelete();
                if (self)
                    self->setBusy(false);
            });
        });
}

} // namespace orv
