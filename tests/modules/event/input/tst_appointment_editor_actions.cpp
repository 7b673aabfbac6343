/*
 * Drives the editor's save and delete actions against the fixture's store, with a scripted host in
 * place of the real editor window. An Editor ties together one notifier with the typed values, the
 * host and the actions, all for the same key; a test types into the notifier, runs an action and
 * waits for its end. Results are then read from four sides: the saved and deleted counters, what
 * the host was asked to show, the commands the server recorded, and the error and message buses.
 * Several tests hold an answer on the server to change something while an action is still running.
 * The last test leaves the fixture aside and lets two clients share one sample store.
 */
#include <deque>

#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "devserver/file_transfers.h"
#include "devserver/sample/sample.h"
#include "input_fixture.h"
#include "modules/event/services/appointment_editor_actions.h"
#include "support/await_answer.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_appointment_editor_actions {

namespace {

// The editor as the actions see it: answers questions from a script (none
// left: dismissed), and counts what it was asked to show. Every answer
// comes later, as a real dialog's would.
struct ScriptedEditor : AppointmentEditorHost {
    // Set to false in the middle of an action to play an editor that the user has closed.
    bool shown = true;
    // Each question takes one answer from the front.
    std::deque<bool> answers;
    QStringList questions; // title | message | cancel | confirm
    int formTabShown = 0;
    int roomSelectionsOpened = 0;
    // Runs while the question counts as open, before its answer is taken, so a test can edit the
    // values at that moment.
    std::function<void()> onQuestion;

    bool isShown() const override { return shown; }
    void askConfirmation(const QString& title, const QString& message, const QString& cancelLabel,
                         const QString& confirmLabel, Callback<bool> done) override {
        // Joining the four texts lets one comparison cover the title, the message and both button
        // labels.
        questions.append(QStringList{title, message, cancelLabel, confirmLabel}.join(QLatin1String(" | ")));
        if (onQuestion)
            onQuestion();
        // An empty script gives false, so a dismissed dialog looks to the actions like the cancel
        // button.
        bool answer = false;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // The callback and the answer are captured by value because this method has returned by
        // the time the timer fires.
        QTimer::singleShot(0, [done, answer] { done(answer); });
    }
    void showFormTab(std::function<void()> afterFrame) override {
        // Counted at once, while the callback waits for the event loop, as it would for a drawn
        // frame.
        ++formTabShown;
        QTimer::singleShot(0, afterFrame);
    }
    void showRoomSelection(std::function<void()> closed) override {
        ++roomSelectionsOpened;
        QTimer::singleShot(0, closed);
    }
};

// An editor of the fixture's tenant with its actions.
struct Editor {
    InputFixture& f;
    // The member order matters: the key is set before the notifier is opened with it, and the host
    // and notifier exist before the actions that use them. Destruction runs the other way round,
    // so the actions go first.
    AppointmentInputKey key;
    ScriptedEditor host;
    Watch<AppointmentInputNotifier> input;
    // The callbacks handed to the actions capture this object, so an Editor has to stay where it
    // was built.
    int saved = 0;
    int deleted = 0;
    std::unique_ptr<AppointmentEditorActions> actions;

    Editor(InputFixture& fixture, AppointmentInputKey k)
        : f(fixture), key(std::move(k)), input(f.open(key)),
          actions(std::make_unique<AppointmentEditorActions>(
              f.scope, key, host, [this] { ++saved; }, [this] { ++deleted; })) {}

    // Runs an action to its end.
    bool run(void (AppointmentEditorActions::*action)(std::function<void()>)) {
        // True only says that the action came to its end, also when it ended in a refusal. Whether
        // something was saved or deleted is told by the counters.
        bool ended = false;
        (actions.get()->*action)([&ended] { ended = true; });
        const bool ok = QTest::qWaitFor([&] { return ended; });
        // Lets events already queued at the end of the action take effect before the test compares
        // anything.
        QCoreApplication::processEvents();
        return ok;
    }
    bool save() { return run(&AppointmentEditorActions::save); }
    bool remove() { return run(&AppointmentEditorActions::remove); }

    // A titled appointment in the hall as a request, 10:00 to 11:00 on
    // 17 March.
    void fillIn(const QString& title = QStringLiteral("Elternabend")) {
        // The request type matters later: it makes the booking take the hall's request colour,
        // #FFB74D.
        input->updateAppointmentTitle(title);
        input->updateSelectedRoom(kHall, kRequestTyp);
    }
};

// Id 0 stands for an appointment not stored yet; the save then goes out as an add with id 0.
AppointmentInputKey newKey() {
    return {.appointmentId = 0,
            .endDate = at(2025, 3, 17, 11),
            .startDate = at(2025, 3, 17, 10),
            .tenantId = kTenant};
}

// No dates are given, since the period of a stored appointment comes from its record.
AppointmentInputKey storedKey() {
    return {.appointmentId = kStored, .tenantId = kTenant};
}

// A booking of the hall that the new appointment overlaps.
void occupyTheHall(InputFixture& f) {
    // The booking runs from 10:30 to 12:00 and so shares half an hour with the new one from 10:00
    // to 11:00. It goes into the store alone, not into the cached list, so only a query to the
    // server can find it.
    f.store.withRecords([](devserver::Records& r) {
        event::ProtoAppointment a = protoAppointment(0, kHall, at(2025, 3, 17, 10, 30), at(2025, 3, 17, 12));
        // Without this the booking would repeat weekly like the fixture's stored appointment.
        a.clear_recrrence_pattern();
        r.insert(kTenant, "appointment", a);
    });
}

// Picks the texts of one type in the order of the bus, so a test can compare the whole list and
// notice an extra message.
QStringList messages(InputFixture& f, AppMessageType type) {
    QStringList out;
    for (const AppMessage& m : f.scope.read(appMessageBusProvider).state()) {
        if (m.type == type)
            out.append(m.text);
    }
    return out;
}

using Answers = std::deque<bool>;

} // namespace

} // namespace tst_appointment_editor_actions

// The macro specialises a Qt template and has to stand at global scope, which is why the namespace
// is closed and opened again around it. QTest needs the type registered to carry it in a data
// column.
Q_DECLARE_METATYPE(tst_appointment_editor_actions::Answers)

namespace tst_appointment_editor_actions {

// Each test builds its own fixture, so no records, messages or cached lists carry over from one to
// the next.
class TestAppointmentEditorActions : public QObject {
    Q_OBJECT

private slots:
    // The dates in the tests are built through AppTime, so its set-up has to succeed first.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void checksStopASaveBeforeAnythingIsSent_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("withRoom");
        QTest::addColumn<QString>("warning");
        // A title of nothing but a space and a tab counts as missing.
        QTest::newRow("blank title") << QStringLiteral(" \t ") << true << QStringLiteral("Enter a title.");
        QTest::newRow("no room") << QStringLiteral("Elternabend") << false
                                 << QStringLiteral("Select a room.");
        QTest::newRow("neither: the room first") << QString() << false << QStringLiteral("Select a room.");
    }
    void checksStopASaveBeforeAnythingIsSent() {
        QFETCH(QString, title);
        QFETCH(bool, withRoom);
        QFETCH(QString, warning);
        InputFixture f;
        // The warnings below are compared in English; tests that leave the language alone expect
        // the German texts.
        f.scope.read(appLocaleProvider).set(AppLanguage::en);
        Editor e(f, newKey());
        e.input->updateAppointmentTitle(title);
        if (withRoom)
            e.input->updateSelectedRoom(kHall, kRequestTyp);
        // Drops the requests made while loading, so the count of 0 below speaks of the save alone.
        f.server.clearRecords();
        QVERIFY(e.save());
        QCOMPARE(messages(f, AppMessageType::warning), QStringList{warning});
        QCOMPARE(f.server.requestCount(), 0);
        QVERIFY(!e.actions->isBusy());
        QCOMPARE(e.saved, 0);
    }

    void aNewAppointmentInAFreeRoomIsAdded() {
        InputFixture f;
        Editor e(f, newKey());
        e.fillIn();
        QVERIFY(e.save());
        QCOMPARE(e.saved, 1);
        QVERIFY(!e.actions->isBusy());
        // Comparing the whole list also proves that the command went out just once.
        QCOMPARE(f.operationsSent(), std::vector{communicator::CRUD_ADD});
        const event::ProtoAppointment sent = f.commandsSent().front();
        QCOMPARE(sent.id(), 0);
        QCOMPARE(sent.tenant_id(), kTenant);
        QCOMPARE(sent.room_id(), kHall);
        QCOMPARE(sent.name(), std::string("Elternabend"));
        QCOMPARE(sent.txt_id_appointment_typ(), kRequestTyp);
        // The hall's request colour #FFB74D with the opaque alpha FF in front.
        QCOMPARE(sent.color_hex(), std::string("#FFFFB74D"));
        QCOMPARE(sent.start_time(), AppTime::toProtoMillis(at(2025, 3, 17, 10)));
        QCOMPARE(sent.end_time(), AppTime::toProtoMillis(at(2025, 3, 17, 11)));
        // A new appointment without a description leaves the field out, while an update sends it
        // empty.
        QVERIFY(!sent.has_description());
        QVERIFY(!sent.has_recurrence_id() && !sent.has_recrrence_pattern() && !sent.has_exception() &&
                !sent.has_user_id());
        // The answered record joins the cached list; the state has its id.
        const int newId = e.input->state().value().appointmentId;
        // The id typed into the key was 0; after the save the state holds the one the store gave
        // out.
        QVERIFY(newId != 0 && newId != kStored);
        QVERIFY(f.appointments().existsById(newId));
    }

    void anOccupiedRoomAsksFirst_data() {
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<bool>("sent");
        QTest::newRow("back to the room selection") << std::deque<bool>{false} << false;
        // No answer at all has to end like the cancel button: nothing is sent and the room
        // selection opens.
        QTest::newRow("dismissed") << std::deque<bool>{} << false;
        QTest::newRow("create anyway") << std::deque<bool>{true} << true;
    }
    void anOccupiedRoomAsksFirst() {
        QFETCH(Answers, answers);
        QFETCH(bool, sent);
        InputFixture f;
        occupyTheHall(f);
        Editor e(f, newKey());
        e.host.answers = answers;
        e.input->updateAppointmentTitle(QStringLiteral("Elternabend"));
        // The reservation type is chosen here, so the colour checked at the end is the hall's
        // other one, #E65100.
        e.input->updateSelectedRoom(kHall, kReservationTyp);
        QVERIFY(e.save());
        QCOMPARE(
            e.host.questions,
            QStringList{"Raum bereits belegt | Der Raum „Saal“ ist im gewählten Zeitraum bereits belegt. "
                        "Möchtest du einen anderen Raum auswählen oder den Termin trotzdem erstellen? | "
                        "Zurück zur Raumauswahl | Trotzdem erstellen"});
        QVERIFY(!e.actions->isBusy());
        // Without consent no command goes out; instead the form tab and then the room selection
        // are asked for once each.
        QCOMPARE(f.operationsSent().size(), std::size_t(sent ? 1 : 0));
        QCOMPARE(e.saved, sent ? 1 : 0);
        QCOMPARE(e.host.formTabShown, sent ? 0 : 1);
        QCOMPARE(e.host.roomSelectionsOpened, sent ? 0 : 1);
        if (sent) {
            QCOMPARE(f.operationsSent(), std::vector{communicator::CRUD_ADD});
            QCOMPARE(f.commandsSent().front().color_hex(), std::string("#FFE65100"));
        }
    }

    void aFailedAvailabilityCheckShowsTheErrorLineUntilTheNextSave() {
        InputFixture f;
        Editor e(f, newKey());
        e.fillIn();
        // Added after the editor has loaded, so the failure hits the query made by the save.
        f.broken.insert(communicator::EVT_QUERY_STREAM_APPOINTMENTS);
        QVERIFY(e.save());
        QCOMPARE(e.actions->errorLine(),
                 std::optional<QString>(QStringLiteral(
                     "Die Raumbelegung konnte nicht geprüft werden. Bitte versuche erneut zu speichern.")));
        QVERIFY(!e.actions->isBusy());
        // A check that failed is not taken for a free room, so nothing may be sent.
        QVERIFY(f.operationsSent().empty());

        f.broken.clear();
        QSignalSpy changes(e.actions.get(), &StateHolder::changed);
        // Called directly and not through run(), which would turn the event loop and hide the
        // state right after the call.
        e.actions->save();
        // Cleared at once, before the check runs.
        QCOMPARE(e.actions->errorLine(), std::nullopt);
        QVERIFY(e.actions->isBusy());
        QTRY_COMPARE(e.saved, 1);
        // One command in all, because the first save stopped before sending.
        QCOMPARE(f.operationsSent().size(), std::size_t(1));
    }

    // While the availability check runs, the user types on or closes the
    // editor: the save ends without sending or telling anything.
    void aChangeWhileTheCheckRunsEndsTheSaveSilently_data() {
        QTest::addColumn<bool>("closed");
        QTest::newRow("title typed on") << false;
        QTest::newRow("editor closed") << true;
    }
    void aChangeWhileTheCheckRunsEndsTheSaveSilently() {
        QFETCH(bool, closed);
        InputFixture f;
        Editor e(f, newKey());
        e.fillIn();
        // Keeps the answer to the availability query on the server, so the save stays in its check
        // until releaseHeld().
        f.held.insert(communicator::EVT_QUERY_STREAM_APPOINTMENTS);
        // Notes the end of the save without waiting for it, which leaves room to act in between.
        Pending<bool> ended([&e](Callback<bool> done) { e.actions->save(noValue(done)); });
        QVERIFY(f.server.waitForHeld(1));
        QVERIFY(e.actions->isBusy());
        // A second save while busy does nothing.
        e.actions->save();
        if (closed)
            e.host.shown = false;
        else
            e.input->updateAppointmentTitle(QStringLiteral("Elternabend 2"));
        f.server.releaseHeld();
        // Waits for the callback: even a save that stops silently has to report its end, or the
        // caller would wait forever.
        ended.take();
        QVERIFY(!e.actions->isBusy());
        QVERIFY(f.operationsSent().empty());
        QCOMPARE(e.saved, 0);
        QVERIFY(e.host.questions.isEmpty());
        QVERIFY(f.scope.read(appMessageBusProvider).state().isEmpty());
        QVERIFY(f.errors.isEmpty());
        // One query although save() was called twice, so the call made while busy did not start a
        // second check.
        QCOMPARE(f.server.requestsTo("/communicator.CommunicatorEvents/QueryStream").size(), std::size_t(1));
    }

    void anEditWhileTheQuestionIsOpenEndsTheSaveSilently() {
        InputFixture f;
        occupyTheHall(f);
        Editor e(f, newKey());
        e.fillIn();
        // The user agrees to the double booking, yet the save must stop: the consent was given for
        // values that changed while the question was open.
        e.host.answers = {true};
        e.host.onQuestion = [&] { e.input->toggleAllDay(true); };
        QVERIFY(e.save());
        QCOMPARE(e.host.questions.size(), 1);
        QVERIFY(f.operationsSent().empty());
        QVERIFY(!e.actions->isBusy());
    }

    void aStoredAppointmentIsUpdatedWithoutACheck() {
        InputFixture f;
        occupyTheHall(f);
        Editor e(f, storedKey());
        // Only the title is edited, so the other values in the command must come from the record.
        e.input->updateAppointmentTitle(QStringLiteral("Chorprobe mit Orchester"));
        // The counts below have to start after loading to show that the save itself makes no
        // availability query.
        f.server.clearRecords();
        QVERIFY(e.save());
        QCOMPARE(e.saved, 1);
        QVERIFY(e.host.questions.isEmpty());
        QCOMPARE(f.server.requestsTo("/communicator.CommunicatorEvents/QueryStream").size(), std::size_t(0));
        QCOMPARE(f.operationsSent(), std::vector{communicator::CRUD_UPDATE});
        const event::ProtoAppointment sent = f.commandsSent().front();
        QCOMPARE(sent.id(), kStored);
        QCOMPARE(sent.name(), std::string("Chorprobe mit Orchester"));
        // Kept from the cached record; the opaque colour gains its alpha.
        QCOMPARE(sent.recurrence_id(), 3);
        QCOMPARE(sent.recrrence_pattern(), std::string("FREQ=WEEKLY"));
        QCOMPARE(sent.exception(), std::string("2025-03-10"));
        QCOMPARE(sent.user_id(), 1001);
        // The record holds #3366FF, and the state turns it into an opaque colour with FF in front.
        QCOMPARE(sent.color_hex(), std::string("#FF3366FF"));
        // Present but empty: on an update the field is sent even without text, in contrast to a
        // new appointment.
        QVERIFY(sent.has_description());
        QCOMPARE(sent.description(), std::string());
        QCOMPARE(f.appointments().findById(kStored)->name, QStringLiteral("Chorprobe mit Orchester"));
        // Still one entry, so the answered record replaced the cached one and was not added beside
        // it.
        QCOMPARE(f.appointments().state().size(), 1);
    }

    void anUnreadableStoredColourTravelsUnchanged_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("unreadable") << QStringLiteral("Blau");
        // The null string marks a record without any colour, as opposed to one with an empty text.
        QTest::newRow("missing") << QString();
    }
    void anUnreadableStoredColourTravelsUnchanged() {
        QFETCH(QString, stored);
        InputFixture f;
        AppointmentModel cached = *f.appointments().findById(kStored);
        cached.colorHex = stored.isNull() ? std::nullopt : std::optional(stored);
        // Only the cached record is changed; the one in the store keeps #3366FF. What the command
        // carries therefore shows that the cached value is the source.
        f.appointments().update(cached);
        Editor e(f, storedKey());
        // In both rows the editor has no colour to show, so the save can't rebuild the text from
        // the state.
        QCOMPARE(e.input->state().value().color, std::nullopt);
        e.input->updateAppointmentTitle(QStringLiteral("Chorprobe verschoben"));
        QVERIFY(e.save());
        QCOMPARE(e.saved, 1);
        const event::ProtoAppointment sent = f.commandsSent().front();
        // Presence is checked apart from the text, because an unset field also reads as an empty
        // string.
        QCOMPARE(sent.has_color_hex(), !stored.isNull());
        QCOMPARE(QString::fromStdString(sent.color_hex()), stored.isNull() ? QString("") : stored);
        QVERIFY(f.errors.isEmpty());
    }

    void thePushOfANewAppointmentBeforeTheAnswerLeavesItOnce() {
        InputFixture f;
        // Opened before the save, so that the push of the new record has a stream to arrive on.
        f.openLiveStream();
        Editor e(f, newKey());
        e.fillIn();
        // The store pushes the new record before the held answer goes.
        f.held.insert(communicator::EVT_COMMAND_APPOINTMENT);
        Pending<bool> ended([&e](Callback<bool> done) { e.actions->save(noValue(done)); });
        QVERIFY(f.server.waitForHeld(1));
        // The stored appointment and the pushed one, while the answer to the save is still held.
        QTRY_COMPARE(f.appointments().state().size(), 2);
        f.server.releaseHeld();
        ended.take();
        QCOMPARE(e.saved, 1);
        // Still two: the answer brings the same id again and must not add a second entry.
        QCOMPARE(f.appointments().state().size(), 2);
        QCOMPARE(f.appointments().state().last().name, QStringLiteral("Elternabend"));
    }

    void aRefusedSaveKeepsTheValues() {
        InputFixture f;
        Editor e(f, storedKey());
        e.input->updateAppointmentTitle(QStringLiteral("Neuer Titel"));
        // A copy taken before the save, to compare the whole state with afterwards.
        const AppointmentInputState typed = e.input->state().value();
        f.broken.insert(communicator::EVT_COMMAND_APPOINTMENT);
        QVERIFY(e.save());
        QCOMPARE(e.saved, 0);
        QVERIFY(!e.actions->isBusy());
        const QString text = QStringLiteral("Der Termin konnte nicht gespeichert werden.");
        QCOMPARE(f.errors, QStringList{text});
        // The same text is expected once on the error bus and once on the message bus.
        QCOMPARE(messages(f, AppMessageType::error), QStringList{text});
        // A refused command leaves the state with its values and not in error, so the user can try
        // again without typing anew.
        QVERIFY(e.input->state().hasValue());
        QCOMPARE(e.input->state().value(), typed);
        // The cached list keeps the old title, since it changes only with an accepted save.
        QCOMPARE(f.appointments().findById(kStored)->name, QStringLiteral("Chorprobe"));
    }

    void anInvalidPeriodIsNotSent() {
        InputFixture f;
        Editor e(f, storedKey());
        // The stored appointment ends on 3 March at 20:00, so a start on 9 March puts the end
        // before the beginning.
        e.input->updateAppointmentStartDate(at(2025, 3, 9));
        f.server.clearRecords();
        QVERIFY(e.save());
        QCOMPARE(f.server.requestCount(), 0);
        // The message comes from the client alone, as no request was made.
        QCOMPARE(f.errors, QStringList{"Das Ende darf nicht vor dem Beginn liegen."});
        QVERIFY(!e.actions->isBusy());
    }

    void deleteAsksAndRemoves_data() {
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<bool>("answeredWithoutRecord");
        QTest::addColumn<int>("deleted");
        QTest::newRow("Abbrechen") << std::deque<bool>{false} << false << 0;
        QTest::newRow("Löschen") << std::deque<bool>{true} << false << 1;
        // The user agrees and the server answers without an error, but the command carries no
        // record. That counts as a failure, so nothing is deleted in the client.
        QTest::newRow("answered without a record") << std::deque<bool>{true} << true << 0;
    }
    void deleteAsksAndRemoves() {
        QFETCH(Answers, answers);
        QFETCH(bool, answeredWithoutRecord);
        QFETCH(int, deleted);
        InputFixture f;
        Editor e(f, storedKey());
        e.host.answers = answers;
        if (answeredWithoutRecord) {
            communicator::ProtoCommand empty;
            empty.set_action(communicator::EVT_COMMAND_APPOINTMENT);
            // Takes out the fixture's responder, so the prepared reply answers the command and the
            // store doesn't.
            f.server.setResponder({});
            f.server.reply(communicator::EVT_COMMAND_APPOINTMENT, Reply::answer(empty));
        }
        f.server.clearRecords();
        QVERIFY(e.remove());
        QCOMPARE(e.host.questions,
                 QStringList{"Termin löschen? | Soll der Termin \"Chorprobe\" wirklich gelöscht "
                             "werden? | Abbrechen | Löschen"});
        // The callback counts only deletions that succeeded, not the mere consent.
        QCOMPARE(e.deleted, deleted);
        QVERIFY(!e.actions->isBusy());
        // Each row has exactly one answer, so front() is valid here; a row with an empty script
        // would need another check.
        const bool asked = answers.front();
        QCOMPARE(f.operationsSent().size(), std::size_t(asked ? 1 : 0));
        if (asked)
            QCOMPARE(f.commandsSent().front().id(), kStored);
        // The cached entry goes only together with a successful deletion.
        QCOMPARE(f.appointments().existsById(kStored), deleted == 0);
        QCOMPARE(f.errors, answeredWithoutRecord ? QStringList{"Der Termin konnte nicht gelöscht werden."}
                                                 : QStringList{});
        // Neither a refusal by the user nor a failed deletion costs the editor its values.
        QCOMPARE(e.input->state().hasValue(), true);
    }

    void anAppointmentRemovedByAPushFailsSaveAndDelete() {
        InputFixture f;
        f.openLiveStream();
        Editor e(f, storedKey());
        // The push is made by hand and sent past the store, which still holds the appointment;
        // only the client's list loses it.
        communicator::ProtoCommand removal = devserver::RecordStore::pushOf(
            communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_DELETE, kTenant,
            wire::pack(protoAppointment(kStored, kHall, at(2025, 3, 3, 18), at(2025, 3, 3, 20))));
        // One stream was reached, so the wait below is for a message that is really under way.
        QCOMPARE(f.server.pushLive(removal), 1);
        QTRY_VERIFY(!f.appointments().existsById(kStored));
        f.server.clearRecords();

        e.host.answers = {true};
        QVERIFY(e.remove());
        QCOMPARE(e.deleted, 0);
        QCOMPARE(f.errors, QStringList{"Der Termin konnte nicht gelöscht werden."});
        // With the record gone from the list the state turns to an error, unlike after a refused
        // command, where the values stay.
        QVERIFY(e.input->state().hasError());

        // Loaded again, the editor fails to load; a holder still holding the
        // values fails its save.
        e.input->rebuildIfFailed();
        QTRY_VERIFY(!e.input->state().isLoading());
        // Loading fails again as long as the cached list lacks the appointment, even though the
        // store still has it.
        QVERIFY(e.input->state().hasError());
        // Puts the entry back so that the editor can load; the second removal then catches it with
        // values in hand.
        f.appointments().add(EventsMapper::mapProtoToAppointment(
            protoAppointment(kStored, kHall, at(2025, 3, 3, 18), at(2025, 3, 3, 20))));
        e.input->rebuildIfFailed();
        QTRY_VERIFY(e.input->state().hasValue());
        QCOMPARE(f.server.pushLive(removal), 1);
        QTRY_VERIFY(!f.appointments().existsById(kStored));
        // Forgets the message of the failed deletion, so that the comparison below covers the save
        // alone.
        f.errors.clear();
        QVERIFY(e.save());
        QCOMPARE(e.saved, 0);
        QCOMPARE(f.errors, QStringList{"Der Termin konnte nicht gespeichert werden."});
        QCOMPARE(messages(f, AppMessageType::error),
                 QStringList{"Der Termin konnte nicht gespeichert werden."});
        QVERIFY(e.input->state().hasError());
        // Covers both actions, as the records were last cleared before the deletion: each failed
        // in the client without a command.
        QVERIFY(f.operationsSent().empty());
    }

    // The devserver's sample tenant as two users see it: the one saves a
    // new appointment in the editor, the other's calendar list follows.
    void theSampleTenantSavesForEveryClient() {
        // Static, so the local struct below can use it without a capture.
        static constexpr int kSampleTenant = 1;
        devserver::RecordStore store;
        QTemporaryDir files;
        devserver::FileTransfers transfers(store, files.path());
        devserver::installCoreSample(store, transfers, {});
        devserver::installMemberSample(store, transfers, {});
        devserver::installEventSample(store, transfers, {});
        TestGateway server;
        store.serve(server);
        FixedTokenSource tokens;
        // The gateway is declared before the scope and so outlives it, along with the repositories
        // built on it. They are bound through a captured this, so a Client must not be moved.
        struct Client {
            GatewayClient gateway;
            AppScope scope;
            Client(TokenSource& tokens, int port) : gateway(tokens, port) {
                scope.overrideWith(eventsRepositoryProvider, [this](AppScope&) {
                    return std::make_unique<EventsRepository>(gateway.gateway);
                });
                scope.overrideWith(coreRepositoryProvider, [this](AppScope&) {
                    return std::make_unique<CoreRepository>(gateway.gateway);
                });
                // Unlike in the fixture, the lists are loaded by real queries, so they hold what
                // the sample put into the store.
                EventsRepository& repository = scope.read(eventsRepositoryProvider);
                const auto rooms = awaitCall<RepoResult<QList<RoomModel>>>(
                    [&](QObject* c, auto done) { repository.queryStreamRooms(kSampleTenant, c, done); });
                const auto appointments =
                    awaitCall<RepoResult<QList<AppointmentModel>>>([&](QObject* c, auto done) {
                        repository.queryStreamAppointments(kSampleTenant, c, done);
                    });
                // Checks both that an answer came and that it holds data, since the lists below
                // are taken from it without a further check.
                if (!rooms.value || !rooms.value->data() || !appointments.value ||
                    !appointments.value->data())
                    qFatal("the sample lists did not load");
                scope.read(roomNotifierProvider, kSampleTenant).setList(*rooms.value->data());
                scope.read(appointmentNotifierProvider, kSampleTenant).setList(*appointments.value->data());
            }
        };
        Client author(tokens, server.port());
        Client reader(tokens, server.port());
        // Only the reader listens for pushes. The author's list can change through the answer to
        // the save, the reader's only through the live stream.
        openEventsLiveStream(reader.scope, reader.gateway, server);
        AppointmentNotifier& readersList = reader.scope.read(appointmentNotifierProvider, kSampleTenant);
        const qsizetype before = readersList.state().size();

        // The period must be free in the sample: the host below has no answers, so a question
        // about an occupied room would end the save.
        const AppointmentInputKey key{.appointmentId = 0,
                                      .endDate = at(2031, 5, 1, 21),
                                      .startDate = at(2031, 5, 1, 19),
                                      .tenantId = kSampleTenant};
        // The same scope and key go to the actions below, so both work on one notifier.
        Watch<AppointmentInputNotifier> input = author.scope.watch(appointmentInputNotifierProvider, key);
        QTRY_VERIFY(input->state().hasValue());
        const QList<RoomModel>& entries = input->state().value().availableRooms;
        // Each room is offered twice, once per appointment type, so two rooms would give four
        // entries.
        QCOMPARE(entries.size(), 2 * author.scope.read(roomNotifierProvider, kSampleTenant).state().size());
        // An even count that isn't zero means at least two entries, which the indexes 0 and 1
        // below rely on.
        QVERIFY(!entries.isEmpty());
        // The sample's appointments carry the tenant's own type texts.
        const AppointmentModel& sampleOne = readersList.state().first();
        QVERIFY(sampleOne.txtIdAppointmentTyp == entries[0].txtIdAppointmentTyp ||
                sampleOne.txtIdAppointmentTyp == entries[1].txtIdAppointmentTyp);

        input->updateAppointmentTitle(QStringLiteral("Gemeindefest"));
        input->updateSelectedRoom(entries[1].id, entries[1].txtIdAppointmentTyp);
        ScriptedEditor host;
        int saved = 0;
        // No callback for deletions is given, as only save() is run here.
        AppointmentEditorActions actions(author.scope, key, host, [&] { ++saved; }, {});
        actions.save();
        // The action was started without an end callback, so the test waits for the saved counter.
        QTRY_COMPARE(saved, 1);
        const int newId = input->state().value().appointmentId;
        // The push to the reader is independent of the author's answer and may come later, hence
        // the wait.
        QTRY_COMPARE(readersList.state().size(), before + 1);
        QVERIFY(readersList.existsById(newId));
        QCOMPARE(readersList.findById(newId)->name, QStringLiteral("Gemeindefest"));
        // The type chosen by the author arrives unchanged at the other client.
        QCOMPARE(readersList.findById(newId)->txtIdAppointmentTyp, entries[1].txtIdAppointmentTyp);
    }
};

// No window system is needed, because the scripted host stands in for the dialogs. The class is
// declared in a source file, so its generated meta-object code has to be included after it.
ORV_TEST_GUILESS_MAIN(TestAppointmentEditorActions)

} // namespace tst_appointment_editor_actions

#include "tst_appointment_editor_actions.moc"
