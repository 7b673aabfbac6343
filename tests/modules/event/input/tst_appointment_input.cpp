/*
 * Tests the state behind the appointment editor, the holder that builds and edits it, and the
 * editor's texts in four languages. Tests that need a holder create an InputFixture, change its
 * rooms, cached appointments or server records where the case calls for it, and then open the
 * holder through a Watch. The holder's state is either a value or an error, so a test checks which
 * one it has before reading fields, and reads it again after each edit it wants to judge. Cases
 * with tables compute their expectations in a slot ending in _data, and the slot of the same name
 * consumes them row by row.
 */
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "input_fixture.h"
#include "modules/event/models/appointment_period.h"
#include "modules/event/models/appointment_texts.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_appointment_input {

namespace {

// The three fields that tell one room entry from another. The defaulted equality lets QCOMPARE
// check whole lists, so a missing, extra or misplaced entry fails the comparison.
struct Entry {
    int id;
    int typ;
    bool reservation;
    bool operator==(const Entry&) const = default;
};

// Keeps the order and any duplicates of availableRooms, because the tests check the order of the
// entries too.
QList<Entry> entries(const AppointmentInputState& s) {
    QList<Entry> out;
    for (const RoomModel& r : s.availableRooms)
        out.append({r.id, r.txtIdAppointmentTyp, r.isReservation});
    return out;
}

// Only id and name are set; all other fields stay at the defaults of RoomModel, so two calls with
// the same arguments give equal entries.
RoomModel roomEntry(int id, const QString& name = {}) {
    RoomModel r;
    r.id = id;
    r.name = name;
    return r;
}

// Lets a test write its expected colour as hex text. A value with alpha 0x80 or more has the top
// bit set and becomes negative in a 32-bit int, so callers turn the result back into an Argb
// before comparing.
int bakedColor(const char* hex) {
    return int(ColorSuperUtils::hexToColor(QLatin1String(hex)));
}

using Texts = std::vector<std::pair<std::string, int>>;
using OptionalDateTime = std::optional<QDateTime>;

} // namespace

} // namespace tst_appointment_input

// The macro specialises a Qt template and has to stand at global scope, which is why the namespace
// closes above and opens again below. The aliases also matter here: the comma inside the pair type
// would split the macro's argument.
Q_DECLARE_METATYPE(tst_appointment_input::Texts)
Q_DECLARE_METATYPE(tst_appointment_input::OptionalDateTime)

namespace tst_appointment_input {

// Qt Test runs the private slots as tests, in the order they are declared. The slots ending in
// _data only fill the table for their namesake, and initTestCase runs once before the rest.
class TestAppointmentInput : public QObject {
    Q_OBJECT

private slots:
    // If this check fails, Qt Test runs none of the other slots, so no test works with times
    // before AppTime is set up.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // The end may equal the start, so 10:00 to 10:00 is a valid, empty period. Only an end before
    // the start is refused, as with 10:01 to 10:00.
    void aPeriodMayEndWhenItStarts() {
        QVERIFY(isValidAppointmentPeriod(at(2025, 1, 1, 10), at(2025, 1, 1, 10)));
        QVERIFY(isValidAppointmentPeriod(at(2025, 1, 1, 10), at(2025, 1, 1, 10, 1)));
        QVERIFY(!isValidAppointmentPeriod(at(2025, 1, 1, 10, 1), at(2025, 1, 1, 10)));
    }

    // For an optional field, copyWith has three cases: left out keeps the old value, an empty
    // optional clears it, and a filled one replaces it. The state starts with every optional field
    // filled, so a wrongly cleared or kept field shows.
    void copiesTellAbsentFromNotGiven() {
        AppointmentInputState s;
        s.title = QStringLiteral("Probe");
        s.description = QStringLiteral("Noten mitbringen");
        s.color = 0xff3366ffu;
        s.selectedRoomId = kHall;
        s.txtAppointmentTyp = kRequestTyp;
        s.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
        s.availableRooms = {roomEntry(kHall, QStringLiteral("Saal"))};

        // Names the title alone, so the four optional fields compared below have to come over from
        // s.
        const AppointmentInputState kept = s.copyWith({.title = QStringLiteral("Hauptprobe")});
        QCOMPARE(kept.description, s.description);
        QCOMPARE(kept.color, s.color);
        QCOMPARE(kept.selectedRoomId, s.selectedRoomId);
        QCOMPARE(kept.txtAppointmentTyp, s.txtAppointmentTyp);
        QCOMPARE(kept.title, QStringLiteral("Hauptprobe"));

        // Here the same four fields are named but carry empty optionals, which means clear rather
        // than keep.
        const AppointmentInputState cleared = s.copyWith({.description = std::optional<QString>(),
                                                          .color = std::optional<Argb>(),
                                                          .selectedRoomId = std::optional<int>(),
                                                          .txtAppointmentTyp = std::optional<int>()});
        QVERIFY(!cleared.description && !cleared.color && !cleared.selectedRoomId &&
                !cleared.txtAppointmentTyp);
        // The rule is optional as well but was not named, so it survives while its neighbours are
        // cleared.
        QCOMPARE(cleared.recurrenceRule, s.recurrenceRule);
        QCOMPARE(cleared.availableRooms, s.availableRooms);

        // Equal field by field, the room entries in order.
        QCOMPARE(s.copyWith({}), s);
        // Equal states have to hash alike, or a hashed container would miss a state it already
        // holds.
        QCOMPARE(qHash(s.copyWith({})), qHash(s));
        // Both copies end up with the same two entries, chapel before hall here and hall before
        // chapel in the other. Their inequality shows that order counts and not just content.
        AppointmentInputState reordered = s;
        reordered.availableRooms.prepend(roomEntry(kChapel));
        AppointmentInputState appended = s;
        appended.availableRooms.append(roomEntry(kChapel));
        QVERIFY(reordered != appended);
        QVERIFY(s.copyWith({.isAllDay = true}) != s);

        // The appointment id was never set on s, so the text shows it as 0.
        const QString text = s.toString();
        QVERIFY2(text.startsWith(
                     QLatin1String("AppointmentInputState(appointmentId: 0, title: Probe, startDate: ")),
                 qPrintable(text));
        // The 41 is kRequestTyp, assigned to s above. The closing bracket right after it shows
        // that no field follows.
        QVERIFY(text.endsWith(QLatin1String(", txtAppointmentTyp: 41)")));
        const QStringList order{
            "title: ", "startDate: ",      "endDate: ",        "isAllDay: ",        "description: ",
            "color: ", "recurrenceRule: ", "selectedRoomId: ", "availableRooms: [", "txtAppointmentTyp: "};
        // Each name has to be found further right than the one before it. A missing name gives -1
        // from indexOf, which is never greater than last, so it fails the same check and the
        // message names it.
        qsizetype last = 0;
        for (const QString& name : order) {
            const qsizetype here = text.indexOf(name);
            QVERIFY2(here > last, qPrintable(name));
            last = here;
        }
    }

    // A new appointment takes its period from what the caller gives. With a start alone the end
    // equals the start, and with neither both are the current time.
    void buildsTheRoomEntriesAndANewAppointmentsPeriod_data() {
        QTest::addColumn<bool>("withRooms");
        QTest::addColumn<OptionalDateTime>("start");
        QTest::addColumn<OptionalDateTime>("end");
        QTest::addColumn<QDateTime>("expectedStart");
        QTest::addColumn<QDateTime>("expectedEnd");
        // Has to match the time given to the ManualClock in the test body. If one is changed
        // without the other, the last row fails.
        const QDateTime now = at(2025, 6, 2, 9, 17);
        QTest::newRow("start and end")
            << true << std::optional(at(2025, 5, 1, 10)) << std::optional(at(2025, 5, 1, 12))
            << at(2025, 5, 1, 10) << at(2025, 5, 1, 12);
        QTest::newRow("a start only")
            << true << std::optional(at(2025, 5, 1, 10)) << std::optional<QDateTime>() << at(2025, 5, 1, 10)
            << at(2025, 5, 1, 10);
        // The only row that depends on the clock, and also the one that covers an empty room list:
        // the state is still a value, with no entries in it.
        QTest::newRow("neither, no rooms")
            << false << std::optional<QDateTime>() << std::optional<QDateTime>() << now << now;
    }
    void buildsTheRoomEntriesAndANewAppointmentsPeriod() {
        QFETCH(bool, withRooms);
        QFETCH(std::optional<QDateTime>, start);
        QFETCH(std::optional<QDateTime>, end);
        QFETCH(QDateTime, expectedStart);
        QFETCH(QDateTime, expectedEnd);
        // The clock is fixed before the holder is opened, because a period without a given start
        // is read from the clock while the state is built.
        ManualClock clock(at(2025, 6, 2, 9, 17));
        ScopedAppClock useClock(clock);
        InputFixture f;
        // The rooms have to be emptied before the holder is opened, since the entries are checked
        // right after it is built.
        if (!withRooms)
            f.rooms().setList({});
        Watch<AppointmentInputNotifier> input =
            f.open({.appointmentId = 0, .endDate = end, .startDate = start, .tenantId = kTenant});
        QVERIFY(input->state().hasValue());
        const AppointmentInputState& s = input->state().value();
        QCOMPARE(s.startDate, expectedStart);
        QCOMPARE(s.endDate, expectedEnd);
        QCOMPARE(s.appointmentId, 0);
        QCOMPARE(s.title, QString());
        // Nothing is chosen yet for a new appointment: the optional fields are empty rather than
        // filled with a first room or type.
        QVERIFY(!s.isAllDay && !s.description && !s.color && !s.recurrenceRule && !s.selectedRoomId &&
                !s.txtAppointmentTyp);
        // Each room gives two entries, the request first and then the reservation, and the rooms
        // keep their order. Two rooms therefore make four entries, and the flag is true just for
        // the reservation type.
        const QList<Entry> expected = withRooms ? QList<Entry>{{kHall, kRequestTyp, false},
                                                               {kHall, kReservationTyp, true},
                                                               {kChapel, kRequestTyp, false},
                                                               {kChapel, kReservationTyp, true}}
                                                : QList<Entry>{};
        QCOMPARE(entries(s), expected);
        // A mismatch in the comparison above has already left the test, so index 3 exists here. It
        // is the chapel's reservation entry, and its name comes from the room.
        if (withRooms)
            QCOMPARE(s.availableRooms[3].name, QStringLiteral("Kapelle"));
    }

    void aStoredAppointmentComesFromTheCachedList() {
        InputFixture f;
        // The cached list is what counts, not the server's record.
        AppointmentModel cached = f.appointments().state().first();
        // Name and description now differ from what the fixture started with, so finding them in
        // the state shows which source was read.
        cached.name = QStringLiteral("Chorprobe (geändert)");
        cached.description = QStringLiteral("im Saal");
        f.appointments().update(cached);
        // The dates in 2030 are there to be ignored. For an id other than 0 the period comes from
        // the stored appointment, 3 March 2025 from 18:00 to 20:00.
        Watch<AppointmentInputNotifier> input = f.open({.appointmentId = kStored,
                                                        .endDate = at(2030, 1, 1),
                                                        .startDate = at(2030, 1, 1),
                                                        .tenantId = kTenant});
        QVERIFY(input->state().hasValue());
        const AppointmentInputState& s = input->state().value();
        QCOMPARE(s.appointmentId, kStored);
        QCOMPARE(s.title, QStringLiteral("Chorprobe (geändert)"));
        QCOMPARE(s.startDate, at(2025, 3, 3, 18));
        QCOMPARE(s.endDate, at(2025, 3, 3, 20));
        // From here on the optional fields are compared as optionals, so a field that was lost
        // fails as none and not as an empty value.
        QCOMPARE(s.description, std::optional<QString>(QStringLiteral("im Saal")));
        QCOMPARE(s.color, std::optional<Argb>(0xff3366ffu));
        QCOMPARE(s.recurrenceRule, std::optional<QString>(QStringLiteral("FREQ=WEEKLY")));
        QCOMPARE(s.selectedRoomId, std::optional<int>(kHall));
        QCOMPARE(s.txtAppointmentTyp, std::optional<int>(kReservationTyp));
    }

    // The failure carries the server's why when it answered one; the
    // editor's own sentence says the rest.
    void buildFailures_data() {
        // Every row has to end in a failed build. The first three lack a usable text, the fourth
        // cannot read the texts, and the last names an appointment the list does not hold.
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<int>("appointmentId");
        QTest::addColumn<bool>("textsBroken");
        QTest::addColumn<QString>("why");
        // The complete pair, for the rows that have to fail for some other reason than a missing
        // text.
        const Texts both{{"anfrage", kRequestTyp}, {"reservation", kReservationTyp}};
        QTest::newRow("no reservation text") << Texts{{"anfrage", kRequestTyp}} << 0 << false << QString();
        // The lookup is exact about case: "Reservation" does not stand in for "reservation", so
        // this row fails like the one without the text.
        QTest::newRow("a reservation text spelt otherwise")
            << Texts{{"anfrage", kRequestTyp}, {"Reservation", kReservationTyp}} << 0 << false << QString();
        QTest::newRow("no request text")
            << Texts{{"reservation", kReservationTyp}} << 0 << false << QString();
        // The one row in which the server itself answers with an error, hence the only one with a
        // message to pass on.
        QTest::newRow("texts not readable") << both << 0 << true << QStringLiteral("kaputt");
        QTest::newRow("stored appointment not in the list") << both << 99 << false << QString();
    }
    // One body serves all rows: open and expect the failure, then repair every possible cause and
    // expect the retry to succeed.
    void buildFailures() {
        QFETCH(Texts, texts);
        QFETCH(int, appointmentId);
        QFETCH(bool, textsBroken);
        QFETCH(QString, why);
        InputFixture f(texts);
        // The query is marked as broken before the holder is opened, so the first load already
        // meets the error.
        if (textsBroken)
            f.broken.insert(communicator::PROF_QUERY_STREAM_TXTS_BY_ART);
        Watch<AppointmentInputNotifier> input = f.open({.appointmentId = appointmentId, .tenantId = kTenant});
        QVERIFY(input->state().hasError());
        QCOMPARE(input->state().errorMessage(), why);
        // The cause stays none in every row, also in the one that carries a message from the
        // server.
        QCOMPARE(input->state().errorCause(), FailureCause::none);

        // A retry loads again from the start.
        f.broken.clear();
        // Writes both texts with the right spelling whatever the row began with. Rows that had
        // them already just get them again, which keeps the repair free of cases.
        f.store.withRecords([](devserver::Records& r) {
            for (const auto& [sys, id] :
                 {std::pair{"anfrage", kRequestTyp}, {"reservation", kReservationTyp}}) {
                core::ProtoTxt t;
                t.set_id(id);
                t.set_txt_art("termin");
                t.set_txt_sys(sys);
                r.put(kTenant, "txt", id, wire::pack(t));
            }
        });
        // Needed for the row with id 99 only. The appointment goes into the cached list, because
        // that is where the holder looks it up.
        if (appointmentId != 0)
            f.appointments().add(EventsMapper::mapProtoToAppointment(
                protoAppointment(appointmentId, kChapel, at(2025, 4, 1, 8), at(2025, 4, 1, 9))));
        // The reload need not be finished when this call returns, so the next line keeps
        // processing events until the value is there or its time runs out.
        input->rebuildIfFailed();
        QTRY_VERIFY(input->state().hasValue());
        // Two rooms times two types gives four entries, the same as in a build that never failed.
        QCOMPARE(input->state().value().availableRooms.size(), 4);
    }

    void updatesChangeOnlyTheirFields() {
        InputFixture f;
        Watch<AppointmentInputNotifier> input = f.openStored();
        // Copied and not held by reference, since the edits below change the state it is compared
        // with.
        const AppointmentInputState before = input->state().value();

        // 3 March 18:00 to 20:00; the start moves to 5 March, past the end.
        input->updateAppointmentStartDate(AppTime::dateTime(2025, 3, 5, 7, 45, 30));
        // Only the date of the argument is used. The 07:45:30 passed in is dropped and the stored
        // 18:00 stays.
        QCOMPARE(input->state().value().startDate, at(2025, 3, 5, 18));
        QCOMPARE(input->state().value().endDate, before.endDate);
        // The end is not pulled along, so the state may hold a period that ends before it starts.
        // The holder accepts this, and judging it is left to isValidAppointmentPeriod.
        QVERIFY(!isValidAppointmentPeriod(input->state().value().startDate, input->state().value().endDate));
        // The argument is midnight, yet the end keeps its 20:00: the end date follows the same
        // rule as the start date.
        input->updateAppointmentEndDate(at(2025, 3, 6));
        QCOMPARE(input->state().value().endDate, at(2025, 3, 6, 20));
        // Seconds go with a time of day.
        input->updateAppointmentStartDate(AppTime::dateTime(2025, 3, 5, 7, 45, 30));
        // The reverse of a date edit: the day stays 5 March, and hour and minute are replaced.
        input->updateAppointmentStartTime(TimeOfDay{9, 5});
        QCOMPARE(input->state().value().startDate, at(2025, 3, 5, 9, 5));
        input->updateAppointmentEndTime(TimeOfDay{23, 59});
        QCOMPARE(input->state().value().endDate, at(2025, 3, 6, 23, 59));

        // Taken after the edits to the times, so the comparison below shows that switching all-day
        // on and off leaves start and end as they were and changes the flag alone.
        const AppointmentInputState timed = input->state().value();
        input->toggleAllDay(true);
        input->toggleAllDay(false);
        input->toggleAllDay(true);
        QCOMPARE(input->state().value(), timed.copyWith({.isAllDay = true}));

        // The title is kept exactly as typed, with its spaces. The holder does no trimming here.
        input->updateAppointmentTitle(QStringLiteral("  Probe "));
        input->updateAppointmentDescription(QString());
        QCOMPARE(input->state().value().title, QStringLiteral("  Probe "));
        // An empty description is still a given one: the optional holds an empty text and is not
        // none.
        QCOMPARE(input->state().value().description, std::optional<QString>(QString()));
        // Fields that no edit has touched still equal the copy taken at the start.
        QCOMPARE(input->state().value().recurrenceRule, before.recurrenceRule);
        QCOMPARE(input->state().value().selectedRoomId, before.selectedRoomId);
        QCOMPARE(input->state().value().color, before.color);
    }

    // Choosing an entry sets room, type and colour in one step, so the three cannot drift apart.
    void aRoomEntryBringsItsTypeAndColour() {
        InputFixture f;
        Watch<AppointmentInputNotifier> input = f.open({.appointmentId = 0, .tenantId = kTenant});
        const AppointmentInputState before = input->state().value();
        input->updateSelectedRoom(kChapel, kRequestTyp);
        // Comparing the whole state shows that nothing else moves, for instance the title or the
        // period.
        QCOMPARE(input->state().value(), before.copyWith({.color = std::optional<Argb>(bakedColor("#F48FB1")),
                                                          .selectedRoomId = std::optional(kChapel),
                                                          .txtAppointmentTyp = std::optional(kRequestTyp)}));
        input->updateSelectedRoom(kChapel, kReservationTyp);
        QCOMPARE(input->state().value().selectedRoomId, std::optional(kChapel));
        QCOMPARE(input->state().value().txtAppointmentTyp, std::optional(kReservationTyp));
        // The same room has another colour for a reservation than for a request, so a change of
        // type alone has to change the colour too.
        QCOMPARE(input->state().value().color, std::optional<Argb>(bakedColor("#AD1457")));

        // An entry that is not on offer fails the holder.
        input->updateSelectedRoom(kChapel, 99);
        // The chapel is on offer, but not with type 99. Room and type are looked up as a pair, and
        // a known room is not enough.
        QVERIFY(input->state().hasError());
        // A failed holder ignores further edits.
        input->updateAppointmentTitle(QStringLiteral("Probe"));
        // The title edit neither repairs the state nor replaces it with one that holds just a
        // title.
        QVERIFY(input->state().hasError());
    }

    void aRoomGoneFromTheListFailsTheChoice() {
        InputFixture f;
        Watch<AppointmentInputNotifier> input = f.open({.appointmentId = 0, .tenantId = kTenant});
        // The room is deleted after the holder was opened, so the choice below names a room that
        // was there at the build and has gone since.
        f.rooms().deleteById(kHall);
        input->updateSelectedRoom(kHall, kRequestTyp);
        QVERIFY(input->state().hasError());
    }

    // The editor's holder is one per argument and goes when invalidated.
    void oneHolderPerArgument() {
        InputFixture f;
        // Kept in a variable because the same key is needed to open, to watch, to invalidate and
        // to open again.
        const AppointmentInputKey stored{.appointmentId = kStored, .tenantId = kTenant};
        Watch<AppointmentInputNotifier> a = f.open(stored);
        // Watches the provider directly with an equal key and gets the same object, not a second
        // holder with a state of its own.
        Watch<AppointmentInputNotifier> b = f.scope.watch(appointmentInputNotifierProvider, stored);
        QCOMPARE(a.get(), b.get());
        Watch<AppointmentInputNotifier> fresh =
            f.open({.appointmentId = 0, .startDate = at(2025, 1, 1, 8), .tenantId = kTenant});
        // A different key has its own holder, so edits to a new appointment cannot reach the
        // stored one.
        QVERIFY(fresh.get() != a.get());
        // Marks the old state, so that the last check can tell a rebuilt holder from the one that
        // was thrown away.
        a->updateAppointmentTitle(QStringLiteral("getippt"));
        f.scope.invalidate(appointmentInputNotifierProvider, stored);
        // Both watches lose their holder at once, since they shared it. After an invalidation a
        // Watch has to be tested before it is used.
        QVERIFY(!a && !b);
        Watch<AppointmentInputNotifier> again = f.open(stored);
        // The typed title was never saved, so the new holder shows the name from the cached list
        // again.
        QCOMPARE(again->state().value().title, QStringLiteral("Chorprobe"));
    }

    void textsInFourLanguages_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // One text with its wording in each language. Texts that need an argument are wrapped in a
        // lambda that supplies it, so all of them fit the same signature.
        struct Row {
            const char* name;
            std::function<QString(const AppLocalizations&)> text;
            std::array<const char*, 4> expected;
        };
        // The wording is compared character by character, including quotation marks, apostrophes
        // and the spaces before French punctuation. A change to a translation has to be repeated
        // here.
        const std::vector<Row> rows{
            {"load failed",
             &AppointmentTexts::loadFailed,
             {"Der Termin konnte nicht geladen werden.", "The appointment could not be loaded.",
              "Le rendez-vous n’a pas pu être chargé.", "Non è stato possibile caricare l’appuntamento."}},
            {"no room",
             &AppointmentTexts::noRoom,
             {"Bitte wählen Sie einen Raum aus.", "Select a room.", "Sélectionnez une salle.",
              "Seleziona una sala."}},
            {"no title",
             &AppointmentTexts::noTitle,
             {"Bitte geben Sie einen Titel ein.", "Enter a title.", "Saisissez un titre.",
              "Inserisci un titolo."}},
            {"availability",
             &AppointmentTexts::availabilityNotChecked,
             {"Die Raumbelegung konnte nicht geprüft werden. Bitte versuche erneut zu speichern.",
              "Room availability could not be checked. Please try saving again.",
              "La disponibilité de la salle n’a pas pu être vérifiée. Veuillez réessayer d’enregistrer.",
              "Non è stato possibile verificare la disponibilità della sala. Riprova a salvare."}},
            {"occupied title",
             &AppointmentTexts::occupiedTitle,
             {"Raum bereits belegt", "Room already occupied", "Salle déjà occupée", "Sala già occupata"}},
            {"occupied cancel",
             &AppointmentTexts::occupiedCancel,
             {"Zurück zur Raumauswahl", "Back to room selection", "Retour au choix de la salle",
              "Torna alla scelta della sala"}},
            {"occupied confirm",
             &AppointmentTexts::occupiedConfirm,
             {"Trotzdem erstellen", "Create anyway", "Créer malgré tout", "Crea comunque"}},
            {"room fallback", &AppointmentTexts::roomFallbackName, {"Raum", "Room", "Salle", "Sala"}},
            {"occupied message",
             [](const AppLocalizations& l) { return AppointmentTexts::occupiedMessage(l, "Saal"); },
             {"Der Raum „Saal“ ist im gewählten Zeitraum bereits belegt. Möchtest du einen anderen Raum "
              "auswählen "
              "oder den Termin trotzdem erstellen?",
              "The room “Saal” is already occupied during the selected period. Would you like to choose "
              "another "
              "room or create the appointment anyway?",
              "La salle « Saal » est déjà occupée pendant la période choisie. Souhaitez-vous choisir une "
              "autre "
              "salle ou créer le rendez-vous malgré tout ?",
              "La sala «Saal» è già occupata nel periodo selezionato. Vuoi scegliere un’altra sala o creare "
              "comunque l’appuntamento?"}},
            {"period invalid",
             &AppointmentTexts::periodInvalid,
             {"Das Ende darf nicht vor dem Beginn liegen.", "The end must not be before the start.",
              "La fin ne doit pas précéder le début.", "La fine non può precedere l’inizio."}},
            {"save failed",
             &AppointmentTexts::saveFailed,
             {"Der Termin konnte nicht gespeichert werden.", "The appointment could not be saved.",
              "Le rendez-vous n’a pas pu être enregistré.", "Non è stato possibile salvare l’appuntamento."}},
            {"delete title",
             &AppointmentTexts::deleteTitle,
             {"Termin löschen?", "Delete appointment?", "Supprimer le rendez-vous ?",
              "Eliminare l’appuntamento?"}},
            {"delete question",
             [](const AppLocalizations& l) { return AppointmentTexts::deleteMessage(l, "Probe"); },
             {"Soll der Termin \"Probe\" wirklich gelöscht werden?",
              "Do you really want to delete the appointment \"Probe\"?",
              "Voulez-vous vraiment supprimer le rendez-vous \" Probe \" ?",
              "Vuoi davvero eliminare l’appuntamento \"Probe\"?"}},
            {"delete confirm",
             &AppointmentTexts::deleteConfirm,
             {"Löschen", "Delete", "Supprimer", "Elimina"}},
            {"delete cancel", &AppointmentTexts::deleteCancel, {"Abbrechen", "Cancel", "Annuler", "Annulla"}},
            {"delete failed",
             &AppointmentTexts::deleteFailed,
             {"Der Termin konnte nicht gelöscht werden.", "The appointment could not be deleted.",
              "Le rendez-vous n’a pas pu être supprimé.", "Non è stato possibile eliminare l’appuntamento."}},
        };
        // Has to keep the order of the expected array, German, English, French, Italian, because
        // both are read with the same index.
        const std::array<AppLanguage, 4> languages{AppLanguage::de, AppLanguage::en, AppLanguage::fr,
                                                   AppLanguage::it};
        for (const Row& row : rows) {
            for (std::size_t i = 0; i < languages.size(); ++i) {
                const AppLocalizations& l10n = AppLocalizations::of(languages[i]);
                // The text is produced here and not in the test body, which only compares. Sixteen
                // texts in four languages give 64 rows, and the locale in the row's name tells
                // which translation failed.
                QTest::addRow("%s (%s)", row.name, qPrintable(l10n.localeName()))
                    << row.text(l10n) << QString::fromUtf8(row.expected[i]);
            }
        }
    }
    void textsInFourLanguages() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

// The moc file is included at the end because the class with Q_OBJECT is defined in this source
// file. Without it the definitions moc generates for the class would be missing.
ORV_TEST_GUILESS_MAIN(TestAppointmentInput)

} // namespace tst_appointment_input

#include "tst_appointment_input.moc"
