/*
 * Runs the real card widgets against a scripted server and checks what a user would see. The
 * movements card asks with action 310 and the birthdays card with 309; their replies are scripted
 * before the card is built, and QTRY macros then wait until the answer has reached the widgets.
 * The events card sends no request and takes its data from notifiers the test fills by hand.
 * Expected dates and day labels hang on the fixture's default clock, 4 May 2025 at 10:00.
 */
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QPieSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/load_state_view.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/live/failed_load_retry.h"
#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "dashboard_fixture.h"
#include "features/dashboard/state/dashboard_card_timings.h"
#include "member.pb.h"
#include "modules/event/presentation/dashboard/events_upcoming.h"
#include "modules/event/state/event_lists.h"
#include "modules/member/data/members_repository.h"
#include "modules/member/presentation/dashboard/members_bithday.h"
#include "modules/member/presentation/dashboard/members_movements.h"
#include "shared/controls/charts/widgets/super_doughnut_chart.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "support/fixed_token_source.h"
#include "support/screenshot.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "support/user_input.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_dashboard_card_views {

namespace {

constexpr int kTenant = 4;

// The count is what the server claims, items how many movements it sends along. They are separate
// so that a test can let them differ, as {DEATH, 3, 1} does.
struct Group {
    member::ProtoMemberMovementType type;
    int count;
    int items;
};

Reply movementsAnswer(const QList<Group>& groups) {
    member::ProtoMemberMovementsDashboardResponse response;
    // Runs on across the groups, so names and dates are unique and a later group holds newer
    // movements. Groups of 4 and 3 items give Person 1 to Person 7, dated 1 to 7 March 2025. More
    // than 31 items would run past the end of March.
    int day = 1;
    for (const Group& g : groups) {
        member::ProtoMemberMovementDashboardGroup* out = response.add_groups();
        out->set_type(g.type);
        out->set_count(g.count);
        for (int i = 0; i < g.items; ++i) {
            member::ProtoMemberMovementDashboardItem* item = out->add_items();
            item->set_type(g.type);
            item->set_display_name(QStringLiteral("Person %1").arg(day).toStdString());
            item->set_date(AppTime::dateTime(2025, 3, day++).toMSecsSinceEpoch());
        }
    }
    return Reply::answer(envelopeOf(response));
}

// Each slice as its tooltip names it: "label: data label".
QStringList sliceLabels(const SuperDoughnutChart* chart) {
    QStringList out;
    for (int i = 0; i < chart->series()->count(); ++i)
        out.append(chart->tooltipText(i));
    return out;
}

// Reads the percentages in the order of the summary's labels, which the tests expect to be the
// order of the eight movement types. Call it once the card has its data: the summary is looked up
// by name and used at once.
QStringList shares(const QWidget* card) {
    QStringList out;
    for (const QLabel* l : card->findChild<QWidget*>(QStringLiteral("movementsSummary"))
                               ->findChildren<QLabel*>(QStringLiteral("share")))
        out.append(l->text());
    return out;
}

// Reads from the model and not from the painted cells, so rows scrolled out of view are included.
QStringList column(const SuperDataGrid* grid, int col) {
    QStringList out;
    const SuperDataGridModel* m = grid->gridModel();
    for (int r = 0; r < m->rowCount(); ++r)
        out.append(m->data(m->index(r, col)).toString());
    return out;
}

// Wants the whole text to match, not a part of it. A label counts as visible only if its parents
// are shown too, so the card must have been shown before.
bool showsText(const QWidget* w, const QString& text) {
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == text && l->isVisible())
            return true;
    for (const ElidedLabel* l : w->findChildren<ElidedLabel*>())
        if (l->text() == text && l->isVisible())
            return true;
    return false;
}

AppointmentModel appointment(int id, const QDateTime& start, int minutes) {
    AppointmentModel a;
    a.id = id;
    a.name = QStringLiteral("Probe %1").arg(id);
    a.start = start;
    // The end is counted in seconds: 60 minutes add 3600.
    a.end = start.addSecs(minutes * 60);
    return a;
}

} // namespace

class TestDashboardCardViews : public QObject {
    Q_OBJECT

private slots:
    void movementsWithOneType() {
        Fixture f;
        // Three deaths are counted but one is sent, which tells the count apart from the number of
        // list rows.
        f.server.reply(310, movementsAnswer({{member::MEMBER_MOVEMENT_TYPE_DEATH, 3, 1}}));
        MembersMovements card(f.scope, kTenant);
        card.resize(560, 420);
        card.show();
        // The answer comes through the event loop, so the chart is not there right after show().
        // The plain comparisons below rely on this wait.
        QTRY_VERIFY(card.chart() != nullptr);
        QCOMPARE(sliceLabels(card.chart()), QStringList{QStringLiteral("Tod: 3")});
        QCOMPARE(card.chart()->series()->slices().first()->value(), 3.0);
        // Death is the seventh of the eight types and has 3 of 3 movements, hence 100% in that
        // place and 0% elsewhere.
        QCOMPARE(shares(&card), (QStringList{"0%", "0%", "0%", "0%", "0%", "0%", "100%", "0%"}));
        // The answered count, not the one movement that came, is the total.
        QTRY_VERIFY(showsText(&card, QStringLiteral("3 gesamt")));
        // Without a choice the card covers the year of the fixture's clock.
        QVERIFY(showsText(&card, QStringLiteral("1.1.2025 - 31.12.2025")));
        QCOMPARE(column(card.list(), 1), QStringList{QStringLiteral("Person 1")});
        QCOMPARE(column(card.list(), 0), QStringList{QStringLiteral("Tod")});
        QCOMPARE(column(card.list(), 2), QStringList{QStringLiteral("1.3.2025")});
        // 32 plus 30 for a single row. Seven movements give 182, which is 32 + 5 * 30, so the
        // height stops growing at five rows.
        QCOMPARE(card.listArea()->height(), 32 + 30);
        keepScreenshot(card.grab().toImage(), QStringLiteral("movements_one_type.png"));
    }

    void movementsWithoutAny() {
        Fixture f;
        f.server.reply(310, movementsAnswer({}));
        MembersMovements card(f.scope, kTenant);
        card.resize(560, 420);
        card.show();
        QTRY_VERIFY(card.chart() != nullptr);
        QCOMPARE(sliceLabels(card.chart()), QStringList{QStringLiteral("Keine Daten: 0")});
        // Slices that sum to zero have no angle to draw. The placeholder therefore has the value
        // 1, while its label still says 0.
        QCOMPARE(card.chart()->series()->slices().first()->value(), 1.0);
        QCOMPARE(shares(&card), QStringList(8, QStringLiteral("0%")));
        // With nothing to list there is no grid at all, so callers of list() must expect null; the
        // area shrinks to the height of the message.
        QVERIFY(card.list() == nullptr);
        QCOMPARE(card.listArea()->height(), 56);
        QTRY_VERIFY(showsText(&card, QStringLiteral("Keine Bewegungen im gewählten Zeitraum.")));
        keepScreenshot(card.grab().toImage(), QStringLiteral("movements_none.png"));
    }

    // Seven movements: five rows show and the list scrolls; the newest first.
    void movementsListScrolls() {
        Fixture f;
        f.server.reply(310, movementsAnswer({{member::MEMBER_MOVEMENT_TYPE_BIRTH, 4, 4},
                                             {member::MEMBER_MOVEMENT_TYPE_MOVE_IN, 3, 3}}));
        MembersMovements card(f.scope, kTenant);
        card.resize(560, 520);
        card.show();
        QTRY_VERIFY(card.list() != nullptr);
        QCOMPARE(card.listArea()->height(), 182);
        QCOMPARE(card.list()->gridModel()->rowCount(), 7);
        // The second group carries on the day count, so its last item, 7 March, is the newest of
        // all and comes first.
        QCOMPARE(column(card.list(), 1).first(), QStringLiteral("Person 7"));
        QTRY_VERIFY(card.list()->verticalScrollBar()->maximum() > 0);
        // 4 of 7 is 57.1% and 3 of 7 is 42.9%, rounded to 57% and 43%.
        QCOMPARE(shares(&card), (QStringList{"57%", "0%", "43%", "0%", "0%", "0%", "0%", "0%"}));
        keepScreenshot(card.grab().toImage(), QStringLiteral("movements_seven.png"));

        // Choosing a range in the picker loads that period.
        f.server.clearRecords();
        // Setting the index from code does not send activated(), which Qt keeps for a user's
        // choice. The next line sends it by hand.
        card.rangePicker()->setCurrentIndex(2);
        emit card.rangePicker()->activated(2);
        // The picker and the list are fetched anew at each poll, so the check also holds if the
        // card replaces them while loading.
        QTRY_VERIFY(card.rangePicker() != nullptr && card.rangePicker()->currentIndex() == 2 && card.list());
        QTRY_VERIFY(showsText(&card, QStringLiteral("1.5.2025 - 31.5.2025")));
        // The records were cleared before the choice, so this counts that choice alone: setting
        // the index and activating it must not load twice.
        QCOMPARE(f.server.requestCount(), 1);
    }

    // Another range picked: the card keeps what it shows (the picker too)
    // while that range loads, and a failed load is said above it, where
    // "Erneut versuchen" loads the range again.
    void anotherRangeLoadsBesideTheShownData() {
        Fixture f;
        // The retry button needs this provider; it is built on the fixture's gateway so that its
        // requests reach the scripted server.
        f.scope.overrideWith(failedLoadRetryProvider,
                             [&f](AppScope& s) { return std::make_unique<FailedLoadRetry>(s, f.gateway); });
        f.server.reply(310, movementsAnswer({{member::MEMBER_MOVEMENT_TYPE_BIRTH, 4, 4}}));
        MembersMovements card(f.scope, kTenant);
        card.resize(560, 520);
        card.show();
        QTRY_VERIFY(card.list() != nullptr);
        // A QPointer turns null when its widget is deleted. The checks below thus prove that the
        // very same chart and picker stay, not that new ones took their place.
        const QPointer<SuperDoughnutChart> chart = card.chart();
        const QPointer<QComboBox> picker = card.rangePicker();

        // The single reply goes before the standing one, so this load fails and the retry gets the
        // standing answer again. Being held, it leaves time to look at the card while the load is
        // running.
        f.server.replyOnce(
            310, Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "Dienst gesperrt").held());
        pickInComboBox(picker, QStringLiteral("Dieser Monat"));
        QVERIFY(f.server.waitForHeld(1));
        QVERIFY(chart && chart->isVisible());
        QVERIFY(picker && picker->isVisible());
        // The busy bar is for a card that has nothing to show yet; here the old data stays in view
        // instead.
        QCOMPARE(card.findChild<QProgressBar*>()->isVisible(), false);

        QCOMPARE(f.server.releaseHeld(), 1);
        // Beside shown data the sentence and the server's reason stand on one line, joined by a
        // space. Without data they are joined by a line break.
        QTRY_COMPARE(card.findChild<LoadStateView*>()->failureText(),
                     QStringLiteral("Mitgliederbewegungen konnten nicht geladen werden. Dienst gesperrt"));
        QVERIFY(chart && chart->isVisible());
        QVERIFY(picker && picker->isVisible());
        // The picker keeps the range that failed, so the retry loads what the user chose and not
        // the range of the data still shown.
        QCOMPARE(picker->currentText(), QStringLiteral("Dieser Monat"));

        FailedLoadView* line = card.findChild<LoadStateView*>()->failureLine();
        // The click is sent to the card, so the button's centre has to be mapped into the card's
        // coordinates.
        clickAt(&card, line->retryButton()->mapTo(&card, line->retryButton()->rect().center()));
        QTRY_VERIFY(showsText(&card, QStringLiteral("1.5.2025 - 31.5.2025")));
        QCOMPARE(card.findChild<LoadStateView*>()->failureText(), QString());
        // The first load, the refused one and the retry.
        QCOMPARE(f.requestsFor(310), 3);
    }

    // A card whose load the server refused says the card's sentence and the
    // server's why, and "Erneut versuchen" loads it again.
    void aCardsFailedLoadSaysWhyAndLoadsAgain_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("movements") << 310
                                   << QStringLiteral("Mitgliederbewegungen konnten nicht geladen werden.");
        QTest::newRow("birthdays") << 309 << QStringLiteral("Geburtstage konnten nicht geladen werden.");
    }
    // Both cards go through the same steps. What differs is the card that is built, the sign that
    // it has loaded, and the answer that follows the refusal.
    void aCardsFailedLoadSaysWhyAndLoadsAgain() {
        QFETCH(int, action);
        QFETCH(QString, sentence);
        Fixture f;
        f.scope.overrideWith(failedLoadRetryProvider,
                             [&f](AppScope& s) { return std::make_unique<FailedLoadRetry>(s, f.gateway); });
        f.server.reply(action, Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "Dienst gesperrt"));
        std::unique_ptr<QWidget> card;
        // The functions keep a plain pointer to the card, which is valid because the card lives
        // until the end of the test.
        std::function<bool()> loaded;
        if (action == 310) {
            auto* movements = new MembersMovements(f.scope, kTenant);
            loaded = [movements] { return movements->chart() != nullptr; };
            card.reset(movements);
        } else {
            auto* birthdays = new MembersBithday(f.scope, kTenant);
            loaded = [birthdays] {
                return showsText(birthdays, QStringLiteral("Keine anstehenden Geburtstage gefunden."));
            };
            card.reset(birthdays);
        }
        card->resize(560, 420);
        card->show();
        QPointer<FailedLoadView> failure;
        // The view appears only after the refusal has arrived, so each poll searches again and
        // stores what it finds for the checks below.
        QTRY_VERIFY((failure = card->findChild<FailedLoadView*>()) && failure->isVisible());
        QCOMPARE(failure->text(), sentence + QStringLiteral("\nDienst gesperrt"));
        QPushButton* retry = failure->retryButton();
        QCOMPARE(retry->text(), QStringLiteral("Erneut versuchen"));

        // Replaces the standing error before the click, so that the second request succeeds.
        if (action == 310)
            f.server.reply(action, movementsAnswer({{member::MEMBER_MOVEMENT_TYPE_DEATH, 3, 1}}));
        else
            f.server.reply(action, Reply::answer(envelopeOf(member::ProtoUpcomingBirthdayList())));
        // Waits until the button has an area on screen; before the layout is done the mapped point
        // could miss it.
        QTRY_VERIFY(!retry->visibleRegion().isEmpty());
        clickAt(card.get(), retry->mapTo(card.get(), retry->rect().center()));
        QTRY_VERIFY(loaded());
        // The card may delete the failure view or just hide it. The QPointer covers both.
        QVERIFY(!failure || !failure->isVisible());
        QCOMPARE(f.requestsFor(action), 2);
    }

    void birthdays() {
        Fixture f;
        member::ProtoUpcomingBirthdayList list;
        // Without a next date the field stays unset and the card has to work the day out from the
        // birth date.
        const auto add = [&](const char* name, QDateTime born, std::optional<QDateTime> next) {
            member::ProtoUpcomingBirthday* e = list.add_entries();
            e->set_full_name(name);
            e->set_birth_date_ts(born.toMSecsSinceEpoch());
            if (next)
                e->set_next_birthday_ts(next->toMSecsSinceEpoch());
        };
        // Sent with the later birthday first, to show that the card sorts by date. The ages come
        // from the years: 2025 - 1950 = 75 and 2025 - 1990 = 35. The second entry has no next
        // date; born on 4 May, its day is today by the fixture's clock.
        add("Ohne Jahr", AppTime::dateTime(1950, 8, 1), AppTime::dateTime(2025, 8, 1));
        add("Heute", AppTime::dateTime(1990, 5, 4), std::nullopt);
        f.server.reply(309, Reply::answer(envelopeOf(list)));
        MembersBithday card(f.scope, kTenant);
        card.resize(480, MembersBithday::kHeight);
        card.show();
        QTRY_VERIFY(card.list() != nullptr);
        QCOMPARE(column(card.list(), 0), (QStringList{"Heute", "Ohne Jahr"}));
        QCOMPARE(column(card.list(), 1), (QStringList{"wird 35", "wird 75"}));
        QCOMPARE(column(card.list(), 2), (QStringList{"4.5.2025", "1.8.2025"}));
        QCOMPARE(card.height(), 260);
        keepScreenshot(card.grab().toImage(), QStringLiteral("birthdays.png"));
    }

    void birthdaysEmpty() {
        Fixture f;
        // An answer without entries is a successful load, so the card shows its message and not a
        // failure.
        f.server.reply(309, Reply::answer(envelopeOf(member::ProtoUpcomingBirthdayList())));
        MembersBithday card(f.scope, kTenant);
        card.show();
        QTRY_VERIFY(showsText(&card, QStringLiteral("Keine anstehenden Geburtstage gefunden.")));
    }

    // The card follows the events module's lists as they are filled.
    void upcomingEvents() {
        Fixture f;
        // The last argument limits the rows: six events are set below and five are shown.
        EventsUpcoming card(f.scope, kTenant, 5);
        card.resize(480, 420);
        card.show();
        // Not loaded yet: busy, not "no events".
        QVERIFY(card.findChild<QProgressBar*>() && card.findChild<QProgressBar*>()->isVisible());
        QVERIFY(!showsText(&card, QStringLiteral("Keine anstehenden Ereignisse")));
        QCOMPARE(f.server.requestCount(), 0);

        QList<AppointmentModel> list;
        // Starts at 8:00 to 13:00 on 5 May, one day after the clock's date, so the rows say
        // "Morgen" and the sixth event is the one cut off.
        for (int i = 0; i < 6; ++i)
            list.append(appointment(i + 1, AppTime::dateTime(2025, 5, 5, 8 + i), 60));
        // The location is found in two steps: the event names room 3, and room 3 names address 9.
        // Both ids must match the room and the address set below.
        list[0].roomId = 3;
        list[0].colorHex = QStringLiteral("#00FF00");
        list[1].recurrencePattern = QStringLiteral("FREQ=MONTHLY");
        RoomModel room;
        room.id = 3;
        room.name = QStringLiteral("Saal");
        room.adrId = 9;
        f.scope.read(addressNotifierProvider, kTenant)
            .setList({AddressModel{9, kTenant, QStringLiteral("Kirchgasse 1")}});
        f.scope.read(roomNotifierProvider, kTenant).setList({room});
        f.scope.read(appointmentNotifierProvider, kTenant).setList(list);
        // Read without waiting: the rows must be up to date once setList() has returned. The
        // labels are polled for.
        QCOMPARE(card.rows().size(), 5);
        for (const UpcomingEventRow& r : card.rows())
            QCOMPARE(r.dayLabel, QStringLiteral("Morgen"));
        QTRY_VERIFY(showsText(&card, QStringLiteral("Probe 1")));
        QVERIFY(!showsText(&card, QStringLiteral("Probe 6")));
        QCOMPARE(card.rows()[0].location, QStringLiteral("Kirchgasse 1 • Saal"));
        // Only the second event has a recurrence pattern.
        QCOMPARE(card.findChildren<QLabel*>(QStringLiteral("recurringIcon")).size(), 1);
        const QImage image = card.grab().toImage();
        // The first event's colour has to show within the leftmost 6 pixels of the card, near its
        // top.
        QVERIFY(hasColorIn(image, QRect(0, 0, 6, 70), QColor(0, 255, 0)));
        keepScreenshot(image, QStringLiteral("events_upcoming.png"));
        // Filling the lists must not make the card ask the server either.
        QCOMPARE(f.server.requestCount(), 0);
    }
};

ORV_TEST_MAIN(TestDashboardCardViews)

} // namespace tst_dashboard_card_views

#include "tst_dashboard_card_views.moc"
