/*
 * Holds the state of the appointment editor: loads it, applies the user's changes, and saves or
 * deletes the appointment. Loading runs in steps: rebuild() waits for the calendar's state of the
 * tenant, loadTexts() fetches the ids of the two appointment types, and finishBuild() fills the
 * state from the room and appointment lists. Each rebuild raises m_generation, by which late
 * answers to loading and saving are recognised. Saving and deleting go to the repository first,
 * and the cached appointment list changes only after a successful answer.
 */
#include "modules/event/state/appointment_input_notifier.h"

#include <QPointer>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/repository/core_repository.h"
#include "core/time/app_time.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/models/appointment_period.h"
#include "modules/event/models/appointment_texts.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_main_notifier.h"

namespace orv {

namespace {

constexpr auto kTxtArt = "termin";
constexpr auto kRequestSys = "anfrage";
constexpr auto kReservationSys = "reservation";

// The first match wins, and texts without a key are passed over. None means that the tenant's
// texts lack this type, which makes loading fail.
std::optional<int> firstTxtId(const QList<TxtModel>& txts, const char* sys) {
    for (const TxtModel& t : txts) {
        if (t.txtSys && *t.txtSys == QLatin1String(sys))
            return t.id;
    }
    return std::nullopt;
}

// The stored appointment the editor works on, found through the list's
// index: a tenant may hold 100,000 of them.
const AppointmentModel* cachedAppointment(const AppointmentNotifier& list, int id) {
    return list.findById(id);
}

} // namespace

AppointmentInputNotifier::AppointmentInputNotifier(AppScope& scope, AppointmentInputKey key,
                                                   const AppClock* clock)
    : m_scope(scope), m_key(std::move(key)), m_clock(clock) {
    // Loading begins with construction. It reads the key, scope and clock, so those members must
    // be set before.
    rebuild();
}

// Read anew on each call instead of being kept, so a message uses the provider's current language.
const AppLocalizations& AppointmentInputNotifier::l10n() const {
    return m_scope.read(appLocalizationsProvider).l10n();
}

void AppointmentInputNotifier::showError(const QString& text) {
    m_scope.read(errorBusProvider).show(text);
}

void AppointmentInputNotifier::fail(const Failure& failure) {
    setState(AsyncValue<AppointmentInputState>::error(failure));
}

// Leaves a loading or loaded editor alone, so calling it does not throw away what the user has
// entered.
void AppointmentInputNotifier::rebuildIfFailed() {
    if (state().hasError())
        rebuild();
}

void AppointmentInputNotifier::rebuild() {
    // Raised before anything else, so that an answer still on its way for the previous load no
    // longer matches and is dropped.
    ++m_generation;
    // An earlier rebuild may still be waiting. Without this its connection would remain beside the
    // new one and start the texts' query twice.
    QObject::disconnect(m_waitForMain);
    setState(AsyncValue<AppointmentInputState>::loading());
    m_tenantId = m_key.tenantId;
    eventsRepository = &m_scope.read(eventsRepositoryProvider);
    // The calendar's state of the tenant must have loaded first: the
    // module's lists are filled by then.
    EventsMainNotifier& main = m_scope.read(eventsMainProvider, m_tenantId);
    // When the calendar has finished already, no change signal can be counted on, so the handler
    // is called directly below.
    if (main.state().isLoading()) {
        m_waitForMain = QObject::connect(&main, &StateHolder::changed, this,
                                         &AppointmentInputNotifier::onMainStateChanged);
        return;
    }
    onMainStateChanged();
}

void AppointmentInputNotifier::onMainStateChanged() {
    const EventsMainNotifier& main = m_scope.read(eventsMainProvider, m_tenantId);
    // The signal reports any change, also one from loading to loading; the connection stays until
    // there is a result.
    if (main.state().isLoading())
        return;
    // The wait is over after the first result. If it stayed connected, a later change of the
    // calendar would load the editor again and overwrite the user's input.
    QObject::disconnect(m_waitForMain);
    if (main.state().hasError()) {
        fail(main.state().failure());
        return;
    }
    loadTexts(m_generation);
}

void AppointmentInputNotifier::loadTexts(int generation) {
    m_scope.read(coreRepositoryProvider)
        .queryTxt(m_tenantId, QLatin1String(kTxtArt), this,
                  [this, generation](RepoResult<QList<TxtModel>> result) {
                      // A rebuild since the query was sent has its own query under way, and that
                      // one fills the state.
                      if (generation != m_generation)
                          return;
                      if (!result.isSuccess()) {
                          fail(result.failureOr(QString()));
                          return;
                      }
                      // A success without data reads as an empty list and then fails below,
                      // because both type ids are missing.
                      const QList<TxtModel> txts = result.data().value_or(QList<TxtModel>{});
                      const std::optional<int> request = firstTxtId(txts, kRequestSys);
                      const std::optional<int> reservation = firstTxtId(txts, kReservationSys);
                      // Both ids are required even for an existing appointment, since each room is
                      // offered in both types.
                      if (!request || !reservation) {
                          fail();
                          return;
                      }
                      finishBuild(generation, *request, *reservation);
                  });
}

void AppointmentInputNotifier::finishBuild(int generation, int requestTyp, int reservationTyp) {
    if (generation != m_generation)
        return;
    const QList<RoomModel>& rooms = m_scope.read(roomNotifierProvider, m_tenantId).state();
    QList<RoomModel> entries;
    // Two entries for each room, one as a request and one as a reservation: three rooms give six
    // entries. They share the room's id and differ in the flag and the type id, so an entry is
    // identified only by both ids together.
    entries.reserve(rooms.size() * 2);
    for (const RoomModel& room : rooms) {
        RoomModel request = room;
        request.isReservation = false;
        request.txtIdAppointmentTyp = requestTyp;
        entries.append(request);
        RoomModel reservation = room;
        reservation.isReservation = true;
        reservation.txtIdAppointmentTyp = reservationTyp;
        entries.append(reservation);
    }

    AppointmentInputState state;
    state.availableRooms = std::move(entries);
    // An id of 0 stands for a new appointment; any other must be found in the tenant's cached
    // list, or loading fails.
    if (m_key.appointmentId != 0) {
        const AppointmentModel* stored =
            cachedAppointment(m_scope.read(appointmentNotifierProvider, m_tenantId), m_key.appointmentId);
        if (!stored) {
            fail();
            return;
        }
        // The fields are copied into the editor's own state, so changes do not touch the cached
        // list before they are saved.
        state.appointmentId = stored->id;
        state.title = stored->name;
        state.startDate = stored->start;
        state.endDate = stored->end;
        state.isAllDay = stored->fullDay;
        state.description = stored->description;
        // May be none if the stored text is no readable colour; saveAppointment() then keeps the
        // stored text.
        state.color = stored->backgroundColor();
        state.recurrenceRule = stored->recurrencePattern;
        state.selectedRoomId = stored->roomId;
        state.txtAppointmentTyp = stored->txtIdAppointmentTyp;
    } else {
        // Without a start in the key the editor begins at the current time, and without an end at
        // the start itself, which gives a period of no length.
        const QDateTime start = m_key.startDate.value_or(AppTime::now(AppClock::orCurrent(m_clock)));
        state.startDate = start;
        state.endDate = m_key.endDate.value_or(start);
    }
    setState(AsyncValue<AppointmentInputState>::data(std::move(state)));
}

// The common path of the simple field updates: the change receives the current value and returns
// only the fields to replace, and copyWith() keeps the rest. While there is no value, as after a
// failed load, the update is dropped.
template <class F> void AppointmentInputNotifier::updateValue(F change) {
    if (!state().hasValue())
        return;
    setState(AsyncValue<AppointmentInputState>::data(state().value().copyWith(change(state().value()))));
}

void AppointmentInputNotifier::updateAppointmentTitle(const QString& title) {
    updateValue([&](const AppointmentInputState&) { return AppointmentInputState::Changes{.title = title}; });
}

void AppointmentInputNotifier::updateAppointmentDescription(const QString& description) {
    updateValue([&](const AppointmentInputState&) {
        return AppointmentInputState::Changes{.description = std::optional<QString>(description)};
    });
}

// Takes the day from the picked date and keeps the time already entered;
// updateAppointmentStartTime() does the reverse. The end is not moved along, so the period may be
// invalid in between, and saveAppointment() checks it.
void AppointmentInputNotifier::updateAppointmentStartDate(const QDateTime& date) {
    updateValue([&](const AppointmentInputState& v) {
        return AppointmentInputState::Changes{.startDate =
                                                  AppTime::combineDateAndTimeFromDate(date, v.startDate)};
    });
}

void AppointmentInputNotifier::updateAppointmentStartTime(TimeOfDay time) {
    updateValue([&](const AppointmentInputState& v) {
        return AppointmentInputState::Changes{.startDate = AppTime::combineDateAndTime(v.startDate, time)};
    });
}

void AppointmentInputNotifier::updateAppointmentEndDate(const QDateTime& date) {
    updateValue([&](const AppointmentInputState& v) {
        return AppointmentInputState::Changes{.endDate =
                                                  AppTime::combineDateAndTimeFromDate(date, v.endDate)};
    });
}

void AppointmentInputNotifier::updateAppointmentEndTime(TimeOfDay time) {
    updateValue([&](const AppointmentInputState& v) {
        return AppointmentInputState::Changes{.endDate = AppTime::combineDateAndTime(v.endDate, time)};
    });
}

// Changes the flag only. The times of day stay in the state, so switching back shows them again.
void AppointmentInputNotifier::toggleAllDay(bool isAllDay) {
    updateValue(
        [&](const AppointmentInputState&) { return AppointmentInputState::Changes{.isAllDay = isAllDay}; });
}

void AppointmentInputNotifier::updateSelectedRoom(int roomId, int txtAppointmentTyp) {
    if (!state().hasValue())
        return;
    const AppointmentInputState& v = state().value();
    // The room is read from the current list as well, since the entries in the state are copies
    // made when the editor was loaded.
    const RoomModel* room = m_scope.read(roomNotifierProvider, m_tenantId).findById(roomId);
    const auto entry =
        std::find_if(v.availableRooms.cbegin(), v.availableRooms.cend(), [&](const RoomModel& r) {
            // The id alone would match both entries of the room.
            return r.id == roomId && r.txtIdAppointmentTyp == txtAppointmentTyp;
        });
    if (!room || entry == v.availableRooms.cend()) {
        // The entry left the tenant's rooms: the editor loads anew.
        fail();
        return;
    }
    const Argb color =
        ColorSuperUtils::hexToColor(entry->isReservation ? room->reservationColor : room->requestColor);
    // Room, type and colour change in one step, so listeners see no mixed state. A new appointment
    // needs all three before it can be saved.
    setState(AsyncValue<AppointmentInputState>::data(v.copyWith({
        .color = std::optional<Argb>(color),
        .selectedRoomId = std::optional<int>(room->id),
        .txtAppointmentTyp = std::optional<int>(txtAppointmentTyp),
    })));
}

// The early exits of saving and deleting answer through here instead of calling the callback
// themselves.
void AppointmentInputNotifier::answerLater(QObject* context, Callback<bool> done, bool value) {
    deliver<bool>(context, std::move(done), value);
}

void AppointmentInputNotifier::saveAppointment(QObject* context, Callback<bool> done) {
    if (!state().hasValue()) {
        answerLater(context, std::move(done), false);
        return;
    }
    // A copy, not a reference: the state is replaced while saving, and the answer needs these
    // values to restore the input or to add the new id.
    const AppointmentInputState v = state().value();
    // Checked before the state changes, so after the message the editor still holds the input and
    // the user can correct it.
    if (!isValidAppointmentPeriod(v.startDate, v.endDate)) {
        showError(AppointmentTexts::periodInvalid(l10n()));
        answerLater(context, std::move(done), false);
        return;
    }
    setState(AsyncValue<AppointmentInputState>::reloading(state()));

    AppointmentNotifier& list = m_scope.read(appointmentNotifierProvider, m_tenantId);
    const bool isNew = v.appointmentId == 0;
    std::optional<AppointmentModel> record;
    if (!isNew) {
        // The stored appointment may have left the list since the editor was loaded; the record
        // then stays empty and saving ends below.
        if (const AppointmentModel* stored = cachedAppointment(list, v.appointmentId)) {
            // A stored colour that did not read stays as it was: the user
            // picked no room entry that would give a new one.
            record = stored->copyWith({
                .name = v.title,
                .fullDay = v.isAllDay,
                .start = v.startDate,
                .end = v.endDate,
                .colorHex = v.color ? std::optional<QString>(ColorSuperUtils::colorToHex(*v.color))
                                    : stored->colorHex,
                .description = std::optional<QString>(v.description.value_or(QString())),
                .roomId = v.selectedRoomId,
                .txtIdAppointmentTyp = v.txtAppointmentTyp,
            });
        }
    } else if (v.selectedRoomId && v.txtAppointmentTyp && v.color) {
        AppointmentModel a;
        // The id stays 0 for the add command; the real one comes with the server's answer.
        a.id = 0;
        a.tenantId = m_tenantId;
        a.roomId = *v.selectedRoomId;
        a.name = v.title;
        a.fullDay = v.isAllDay;
        a.txtIdAppointmentTyp = *v.txtAppointmentTyp;
        a.start = v.startDate;
        a.end = v.endDate;
        a.description = v.description;
        a.colorHex = ColorSuperUtils::colorToHex(*v.color);
        a.readOnly = false;
        record = a;
    }
    // Reached when the stored appointment is gone, or when a new one has no room, type or colour
    // yet.
    if (!record) {
        // The error bus says why; the editor loads anew.
        fail();
        showError(AppointmentTexts::saveFailed(l10n()));
        answerLater(context, std::move(done), false);
        return;
    }

    // Kept to tell in the answer whether the editor was rebuilt while the command was under way.
    const int generation = m_generation;
    // The command runs in the context of this notifier, not of the caller. A caller destroyed in
    // the meantime turns the pointer null and is not called back, while the list and the state are
    // still brought up to date.
    QPointer<QObject> caller(context);
    eventsRepository->commandAppointment(
        m_tenantId, *record, isNew ? communicator::CRUD_ADD : communicator::CRUD_UPDATE, this,
        [this, v, isNew, generation, caller, done = std::move(done)](RepoResult<AppointmentModel> result) {
            const auto answer = [&](bool ok) {
                if (caller)
                    done(ok);
            };
            // The state now belongs to a newer load, and the values captured here must not replace
            // it.
            if (generation != m_generation) {
                answer(false);
                return;
            }
            if (!result.isSuccess() || !result.data()) {
                showError(AppointmentTexts::saveFailed(l10n()));
                // Leaves the saving state with the user's input unchanged, so that saving can be
                // tried again.
                setState(AsyncValue<AppointmentInputState>::data(v));
                answer(false);
                return;
            }
            const AppointmentModel& saved = *result.data();
            AppointmentNotifier& list = m_scope.read(appointmentNotifierProvider, m_tenantId);
            // The server's push of a new appointment may come before this
            // answer: it must not stand twice.
            if (isNew)
                list.upsert(saved);
            else
                list.update(saved);
            // Taking over the id turns a new appointment into a stored one: the next save sends an
            // update, and deleting becomes possible.
            setState(AsyncValue<AppointmentInputState>::data(v.copyWith({.appointmentId = saved.id})));
            answer(true);
        });
}

void AppointmentInputNotifier::deleteAppointment(QObject* context, Callback<bool> done) {
    // An appointment without an id has not been saved, so there is nothing to delete and no
    // message is shown.
    if (!state().hasValue() || state().value().appointmentId == 0) {
        answerLater(context, std::move(done), false);
        return;
    }
    const int id = state().value().appointmentId;
    const AppointmentModel* found =
        cachedAppointment(m_scope.read(appointmentNotifierProvider, m_tenantId), id);
    if (!found) {
        fail();
        showError(AppointmentTexts::deleteFailed(l10n()));
        answerLater(context, std::move(done), false);
        return;
    }
    // A copy, because the pointer leads into the cached list, which may change while the command
    // is under way.
    const AppointmentModel stored = *found;
    QPointer<QObject> caller(context);
    eventsRepository->commandAppointment(
        m_tenantId, stored, communicator::CRUD_DELETE, this,
        [this, id, caller, done = std::move(done)](RepoResult<AppointmentModel> result) {
            const bool ok = result.isSuccess() && result.data();
            // The entry leaves the list only once the server has confirmed; after a failure it
            // stays and the user sees a message. The editor's own state is not changed in either
            // case.
            if (ok)
                m_scope.read(appointmentNotifierProvider, m_tenantId).deleteById(id);
            else
                showError(AppointmentTexts::deleteFailed(l10n()));
            // Comes after the list is updated, so a caller that reads the list in its callback
            // finds the appointment gone.
            if (caller)
                done(ok);
        });
}

const Family<AppointmentInputNotifier, AppointmentInputKey> appointmentInputNotifierProvider{
    QStringLiteral("appointmentInputNotifierProvider"), [](AppScope& scope, const AppointmentInputKey& key) {
        // No clock is handed over, so the start of a new appointment uses whatever
        // AppClock::orCurrent() supplies. Each distinct key has its own editor state.
        return std::make_unique<AppointmentInputNotifier>(scope, key);
    }};

} // namespace orv
