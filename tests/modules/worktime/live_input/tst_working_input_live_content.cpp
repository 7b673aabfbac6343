/*
 * Drives the live recording view and its phone page by mouse clicks, against a fake gateway and a
 * clock the test sets. A typical test seeds the holders, starts a timer through the gateway, moves
 * the clock and then builds Content, which shows the view and reads its labels back. A project
 * switch runs from the project label through the selector dialog to the gateway, so its tests
 * check the dialog, the live state and the order of requests in the gateway's log. Seeding comes
 * before starting, because the preset article is taken from the booked entries.
 */
#include <QComboBox>
#include <QPushButton>

#include "core/components/widgets/failed_load_view.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "modules/worktime/live_views/live_views_fixture.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/presentation/work_input/worktime_project_selector.h"
#include "modules/worktime/presentation/work_input_live/timer_monitor_card.h"
#include "modules/worktime/presentation/work_input_live/working_input_live_content.h"
#include "modules/worktime/presentation/work_input_live/working_input_live_page.h"
#include "modules/worktime/presentation/work_input_live/worktime_live_project_selector.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "shared/dialogs/save_failed_decision.h"
#include "support/failed_loads.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::liveviews;

// Its own namespace: the tests of an area are compiled together.
namespace tst_working_input_live_content {
using Level = WorktimeProjectSelector::Level;

namespace {

// The tenant's master data and day as the module's start-up leaves them:
// 8 required hours today, 1.5 hours booked, project 1 with two articles on
// its one structure and segment, and projects the live selector hides or
// shows by their exact name.
void seedHolders(Fixture& f) {
    AppScope& s = f.scope();
    s.read(projectsProvider, kTenant)
        .set({{1, "Pfarrei Test"}, {5, "Personal"}, {6, "personal"}, {7, "Personal "}});
    s.read(projectStructuresProvider, kTenant).set({{1, "Mitarbeitende", 1}});
    s.read(projectSegmentsProvider, kTenant).set({{1, "Allgemein", 1}});
    // An article names its structure and segment, here 1 and 1, but not its project. The label
    // "Pfarrei Test / Verwaltung" therefore depends on structure 1 pointing at project 1.
    s.read(projectArticlesProvider, kTenant)
        .set({{2, "Verwaltung", 1, 1, "produktiv", ""}, {3, "Seelsorge", 1, 1, "produktiv", ""}});
    RequiredHoursModel today;
    // Midnight of 10 June in Zurich, which is two hours ahead of UTC in summer. The booked entry
    // below carries the same instant, so both belong to the day on which the timer runs.
    today.date = CalendarInstant(utc("2024-06-09T22:00:00"));
    today.requiredHours = 8.0;
    today.workTimeInPercent = 100.0;
    s.read(requiredHoursProvider, kTenant).set({today});
    // Entry 101 holds 1.5 hours on article 2. That article becomes the preset selection, and the
    // sums in the tests start from these 1:30 hours.
    f.hours().set({booked(101, "2024-06-09T22:00:00", 1.5, 2)});
}

std::function<void(Fixture&, AppScope&)> setting() {
    return liveOnFixtureClock();
}

// The view in a shown window, with readers for its labels. The member order matters: content is
// created with host's window in the initializer list, so host has to be declared before it, and ui
// before both. Build it after the timer and the clock are set where the labels are compared at
// once, without waiting.
struct Content {
    UiTestContext ui;
    Window host;
    WorkingInputLiveContent* content;

    // Shown, because a child's isVisible() stays false while its parent is hidden. The fixed size
    // keeps the screenshots and the position checks independent of a layout outside the view.
    explicit Content(Fixture& f)
        : content(new WorkingInputLiveContent(f.scope(), host.window.get(), &f.clock)) {
        content->setGeometry(0, 0, 680, 480);
        content->show();
    }
    QString worked() const {
        auto* l = content->findChild<QLabel*>("timerMonitorWorked");
        return l ? l->text() : QStringLiteral("<none>");
    }
    QString difference() const {
        auto* l = content->findChild<QLabel*>("timerMonitorDifference");
        return l ? l->text() : QStringLiteral("<none>");
    }
    QString work() const {
        return content->workLabel() ? content->workLabel()->text() : QStringLiteral("<none>");
    }
    // Asks isHidden() rather than isVisible(): it tells whether the label itself was hidden,
    // whatever the state of its parents.
    bool breakShown() const { return content->breakLabel() && !content->breakLabel()->isHidden(); }
    // Null while no dialog is open, which is also how a test proves that a click opened nothing.
    WorktimeLiveProjectSelector* selector() const {
        AppDialog* d = host.dialog();
        return d ? d->findChild<WorktimeLiveProjectSelector*>() : nullptr;
    }
    void clickProject() const { QTest::mouseClick(content->projectLabel(), Qt::LeftButton); }
    // Picks the article in the open selector and confirms.
    void switchTo(int article) const {
        // The selector must be open already, since the pointer is used without a check. Callers
        // click the project label first.
        WorktimeLiveProjectSelector* s = selector();
        QComboBox* box = s->fields()->box(Level::article);
        const int index = box->findData(article);
        box->setCurrentIndex(index);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex(),
        // so the signal is raised by hand to stand for the user's pick.
        emit box->activated(index);
        QTest::mouseClick(s->confirmButton(), Qt::LeftButton);
    }
};

// A timer started on the gateway at 08:00 Zurich on article 2.
void startOnGateway(Fixture& f) {
    // The timer takes its start from the fixture's clock, so a test that needs an earlier start
    // sets the clock before calling this. A failed start ends the program with qFatal, because a
    // QVERIFY in a helper would leave only the helper and let the test run on without a timer.
    f.select();
    if (!f.start())
        qFatal("no timer started");
}

// Where the first request of the action (and operation, 0 any) stands in
// the gateway's log; -1 when none.
int positionOf(const Fixture& f, int action, int operation = -1, int nth = 0) {
    // A negative operation matches whatever the command does, and nth counts matches from 0. The
    // result is an index over the whole log, queries included, so two results can be compared for
    // order. With nth 1, CRUD_ADD on the live timer finds the restart of a switch, as the add at 0
    // came from startOnGateway().
    int seen = 0;
    int i = 0;
    for (const RecordedRequest& r : f.life.gateway.requests()) {
        if (r.command && r.action() == action && (operation < 0 || r.command->operation() == operation)) {
            // Compared before it is counted up, so nth 0 is met by the first match.
            if (seen++ == nth)
                return i;
        }
        ++i;
    }
    return -1;
}

} // namespace

// Has no members: a test builds its own fixture and widgets. The list handed to Fixture holds
// permission bits; {1} is the write level that startStopLevelDecides() tells apart from reading.
class TestWorkingInputLiveContent : public QObject {
    Q_OBJECT

private slots:
    // The phone's page closes when the timer went (booked or discarded) and
    // stays while the user keeps it; its own button closes it too.
    void livePageClosesAfterTheClockOut_data() {
        QTest::addColumn<QString>("outcome");
        // Calls of the close callback caused by the clock-out alone, before the page's own button
        // is pressed.
        QTest::addColumn<int>("closed");
        QTest::newRow("booked") << "booked" << 1;
        QTest::newRow("discarded") << "discarded" << 1;
        QTest::newRow("kept") << "kept" << 0;
    }
    void livePageClosesAfterTheClockOut() {
        QFETCH(QString, outcome);
        QFETCH(int, closed);
        Fixture f({1}, setting());
        seedHolders(f);
        startOnGateway(f);
        // Two minutes leave nothing to book: the clock-out is refused here.
        f.clock.setNow(utc(outcome == "kept" ? "2024-06-10T06:02:00" : "2024-06-10T10:00:00"));
        UiTestContext ui;
        Window host;
        // The callback only counts, so the page survives its own closing and can still be asked
        // for its button afterwards.
        int closes = 0;
        auto* page = new WorkingInputLivePage(
            f.scope(), [&closes] { ++closes; }, host.window.get(), &f.clock);
        page->setGeometry(0, 0, 400, 700);
        page->show();
        QCOMPARE(page->titleLabel()->text(), QStringLiteral("Zeit erfassen"));
        QCOMPARE(page->closeButton()->text(), QStringLiteral("Schließen"));
        QTRY_VERIFY(page->content()->controls() && page->content()->controls()->stopButton()->isVisible());
        // Only the booking of this clock-out is answered with an error, which brings up the dialog
        // that offers to discard. Scripting is switched off again before the discard is clicked,
        // so that later requests get their usual answers.
        if (outcome == "discarded") {
            f.scripted = true;
            f.life.gateway.replyOnce(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER,
                                     Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Server belegt"));
        }
        QTest::mouseClick(page->content()->controls()->stopButton(), Qt::LeftButton);
        if (outcome == "discarded") {
            QTRY_VERIFY(host.dialog());
            f.scripted = false;
            QTest::mouseClick(buttonOf(host.dialog(), "Erfassung verwerfen"), Qt::LeftButton);
            // Discarding asks a second time. Waiting for the title makes sure that the
            // confirmation is in front and not still the first dialog.
            QTRY_COMPARE(titleOf(host.dialog()), SaveFailedConfirmTexts::title());
            QTest::mouseClick(buttonOf(host.dialog(), SaveFailedConfirmTexts::confirmLabel()),
                              Qt::LeftButton);
        } else if (outcome == "kept") {
            QTRY_VERIFY(host.dialog());
            QTest::mouseClick(buttonOf(host.dialog(), "Erfassung behalten"), Qt::LeftButton);
        }
        // Waiting for the controls to finish comes first: in the kept row the expected count is 0,
        // which would match at once, before a late close could show up.
        QTRY_VERIFY(!page->content()->controls()->isBusy());
        QTRY_COMPARE(closes, closed);
        // The timer is gone exactly when the page closed; a kept recording still has its start
        // time.
        QCOMPARE(bool(f.live().state().value().startTimeUtc), closed == 0);

        // The button adds one more call: 2 in the booked and discarded rows, 1 in the kept row.
        QTest::mouseClick(page->closeButton(), Qt::LeftButton);
        QCOMPARE(closes, closed + 1);
    }

    void formatDurationKeepsEveryHourDigit_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("1 h 2 min 3 s") << qint64(3723000) << "01:02:03";
        // Parts of a second are cut off, not rounded up.
        QTest::newRow("under a second") << qint64(999) << "00:00:00";
        // Hours neither wrap at 24 nor stop at two digits: 443045 seconds are 123 hours, 4 minutes
        // and 5 seconds.
        QTest::newRow("123 h") << qint64((123 * 3600 + 4 * 60 + 5) * 1000LL) << "123:04:05";
    }
    void formatDurationKeepsEveryHourDigit() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(WorkingInputLiveContent::_formatDuration(std::chrono::milliseconds(ms)), text);
    }

    // The timer has run from 06:00 to 10:00 UTC when the view is built, so the first texts must be
    // right without a tick. Later the clock is moved and the test waits for the view's own ticks
    // to pick up the new time.
    void runningTimerAdvancesEverySecond() {
        Fixture f({1}, setting());
        seedHolders(f);
        startOnGateway(f);
        f.clock.setNow(utc("2024-06-10T10:00:00"));
        Content c(f);
        QVERIFY(c.content->card());
        QVERIFY(c.content->isTicking());
        QCOMPARE(c.work(), QStringLiteral("04:00:00"));
        QVERIFY(!c.breakShown());
        // 1.5 h booked and 4 h running against 8 h.
        QCOMPARE(c.worked(), QStringLiteral("5:30 Stunden"));
        QCOMPARE(c.difference(), QStringLiteral("-2:30 Stunden"));
        QLabel* difference = c.content->findChild<QLabel*>("timerMonitorDifference");
        // The missing hours are drawn in the error colour. The label's rectangle is mapped into
        // the view, because the picture that is searched shows the whole view.
        QTRY_VERIFY(hasColorIn(c.content->grab().toImage(),
                               QRect(difference->mapTo(c.content, QPoint(0, 0)), difference->size()),
                               toQColor(BuildContextX::colors(c.content).error)));
        QCOMPARE(c.content->card()->target(), AppDuration(8h));
        QCOMPARE(c.content->projectLabel()->text(), QStringLiteral("Pfarrei Test / Verwaltung"));
        QVERIFY(c.content->controls() && !c.content->controls()->isHidden());
        QCOMPARE(c.content->controls()->startPauseButton()->text(), QStringLiteral("Pause"));
        keepScreenshot(c.content->grab().toImage(), "working_input_live_running.png");

        // Widgets left over for deleteLater() are removed before the count. Otherwise they could
        // vanish during the ticks and change the number without the view having done anything.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int widgets = int(c.content->findChildren<QWidget*>().size());
        f.clock.advance(1s);
        QTRY_COMPARE(c.work(), QStringLiteral("04:00:01"));
        // With the second before, the timer stands at 4:01:00. Added to the booked 1:30 this gives
        // 5:31, which is 2:29 short of 8 hours.
        f.clock.advance(59s);
        QTRY_COMPARE(c.worked(), QStringLiteral("5:31 Stunden"));
        QCOMPARE(c.difference(), QStringLiteral("-2:29 Stunden"));
        // The ticks only rewrote texts.
        QCOMPARE(int(c.content->findChildren<QWidget*>().size()), widgets);
    }

    // The work time stands still at the start of the break, 09:59:59.1, and reads 03:59:59. The
    // break is then 900 ms old and its line stays hidden; 100 ms more make a whole second and
    // bring it up as 00:00:01.
    void breakLineFromOneWholeSecond() {
        Fixture f({1}, setting());
        seedHolders(f);
        f.clock.setNow(utc("2024-06-10T10:00:00"));
        LiveTimerModel paused = timerAt("2024-06-10T06:00:00", false);
        paused.breakStartTimeUtc = utc("2024-06-10T10:00:00").addMSecs(-900);
        f.setTimer(paused);
        Content c(f);
        QVERIFY(c.content->card());
        QCOMPARE(c.work(), QStringLiteral("03:59:59"));
        QVERIFY(!c.breakShown());
        f.clock.advance(100ms);
        // Called directly, so the check does not depend on when the view's own timer fires next.
        c.content->tick();
        QVERIFY(c.breakShown());
        QCOMPARE(c.content->breakLabel()->text(), QStringLiteral("00:00:01"));
        QCOMPARE(c.content->controls()->startPauseButton()->text(), QStringLiteral("Fortsetzen"));
    }

    void startStopLevelDecides_data() {
        QTest::addColumn<QList<int>>("bits");
        // Whether the card is there at all. The next column tells whether a click on the project
        // label opens the selector; the read level has the first without the second.
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("opens");
        QTest::newRow("none") << QList<int>{} << false << false;
        QTest::newRow("read") << QList<int>{0} << true << false;
        QTest::newRow("write") << QList<int>{1} << true << true;
    }
    void startStopLevelDecides() {
        QFETCH(QList<int>, bits);
        QFETCH(bool, shown);
        QFETCH(bool, opens);
        Fixture f(bits, setting());
        seedHolders(f);
        Content c(f);
        QCoreApplication::processEvents();
        if (!shown) {
            QVERIFY(!c.content->card());
            // Without either bit the view must take no room on its page: no visible child and a
            // height hint of 0.
            for (QWidget* w : c.content->findChildren<QWidget*>())
                QVERIFY2(!w->isVisible(), w->metaObject()->className());
            QCOMPARE(c.content->sizeHint().height(), 0);
            return;
        }
        QVERIFY(c.content->card());
        QVERIFY(c.content->controls() && !c.content->controls()->isHidden());
        // Without a timer: the figures are the booked hours.
        QCOMPARE(c.work(), QStringLiteral("00:00:00"));
        QCOMPARE(c.worked(), QStringLiteral("1:30 Stunden"));
        QCOMPARE(c.content->canChooseProject(), opens);
        c.clickProject();
        QCOMPARE(c.selector() != nullptr, opens);
    }

    void labelAsksForAProjectWithoutAChoice() {
        Fixture f({1}, setting());
        seedHolders(f);
        // The last productive entry gives the preset; without entries none.
        f.hours().set({});
        // Resetting after the entries were cleared makes the live state look for its preset again.
        // In the other order it would still find article 2 of entry 101.
        f.live().reset();
        QVERIFY(!f.live().state().value().projectArticleId);
        Content c(f);
        QCOMPARE(c.content->projectLabel()->text(), QStringLiteral("Projekt wählen"));
        c.clickProject();
        QVERIFY(c.selector());
        QCOMPARE(c.selector()->confirmButton()->text(), QStringLiteral("Auswählen"));
        QVERIFY(!c.selector()->projectId());
    }

    void failedLiveStateShowsTheError() {
        Fixture f({1}, setting());
        // Only the query for the live timer fails; other requests are still answered from the
        // store.
        f.life.gateway.setResponder([&](const RecordedRequest& request) -> std::optional<Reply> {
            if (request.query && request.action() == communicator::WT_QUERY_LIVE_TIMER)
                return Reply::errorEnvelope(communicator::VALIDATION_FAILED,
                                            "Zeiterfassung nicht erreichbar");
            return f.store.answer(request);
        });
        f.scope().read(liveTimerQueryProvider, kTenant).refresh();
        // The view is built only once the error stands, so it has not shown any figures before and
        // has nothing to keep, unlike in aFailedReloadKeepsTheFigures().
        QTRY_VERIFY(f.live().state().hasError());
        Content c(f);
        FailedLoadView* failure = shownFailure(c.content);
        QVERIFY(failure);
        QVERIFY(!c.content->card());
        // The module's sentence, the server's why on a line of its own, and
        // the way to load again.
        QCOMPARE(
            failure->text(),
            QStringLiteral("Die Arbeitszeit konnte nicht geladen werden.\nZeiterfassung nicht erreichbar"));
        QVERIFY(failure->retryButton()->isVisible());
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));
    }

    // The live timer's query run again fails: the figures stay, with the
    // failure above them; its button loads again and the same controls
    // show again.
    void aFailedReloadKeepsTheFigures() {
        // Declared before the fixture and so destroyed after it, which keeps the flag alive for as
        // long as the fixture exists.
        std::atomic<bool> fail{false};
        Fixture f({1}, setting());
        failLiveTimerWhile(f, fail, Reply::failure(grpc::StatusCode::UNAVAILABLE, "refused"));
        seedHolders(f);
        startOnGateway(f);
        f.clock.setNow(utc("2024-06-10T07:00:00"));
        Content c(f);
        QTRY_VERIFY(c.content->card());
        QTRY_COMPARE(c.work(), QStringLiteral("01:00:00"));
        // A QPointer turns null when its widget is deleted. The later comparisons with it thus
        // prove that the controls are the same object and were not rebuilt.
        QPointer<WorktimeLiveControls> controls = c.content->controls();
        QVERIFY(controls && controls->isVisible());

        FailedLoadView* failure = failedReloadOfTheLiveTimer(f, fail, c.content);
        QVERIFY(failure);
        // For an unreachable server the view shows its own sentence, on the same line, and not the
        // "refused" of the transport. A reason given by the server itself gets its own line, as in
        // failedLiveStateShowsTheError().
        QCOMPARE(
            failure->text(),
            QStringLiteral("Die Arbeitszeit konnte nicht geladen werden. Der Server ist nicht erreichbar."));
        QVERIFY(c.content->card() && c.content->card()->isVisible());
        QCOMPARE(c.work(), QStringLiteral("01:00:00"));
        // Kept, though without a value they offer nothing to do.
        QCOMPARE(c.content->controls(), controls.data());
        // Both edges are mapped into the view, so they can be compared: the message must end at or
        // above the top of the card.
        QVERIFY(failure->mapTo(c.content, QPoint(0, failure->height())).y() <=
                c.content->card()->mapTo(c.content, QPoint()).y());

        clickRetry(failure);
        QTRY_VERIFY(!shownFailure(c.content));
        QTRY_VERIFY(c.content->card() && c.content->card()->isVisible());
        QCOMPARE(c.content->controls(), controls.data());
        QTRY_VERIFY(controls && controls->isVisible());
    }

    void selectorOffersAllButPersonalAndSelectsWithoutTimer() {
        Fixture f({1}, setting());
        seedHolders(f);
        // Selects the preset without starting a timer, which is why the button below reads
        // "Auswählen" and not "Wechseln".
        f.select();
        Content c(f);
        c.clickProject();
        WorktimeLiveProjectSelector* s = c.selector();
        QVERIFY(s);
        QStringList offered;
        QComboBox* projects = s->fields()->box(Level::project);
        for (int i = 0; i < projects->count(); ++i)
            offered << projects->itemText(i);
        QCOMPARE(offered, (QStringList{"Pfarrei Test", "personal", "Personal "}));
        // The preset of the last productive entry, its project found by the structure.
        QCOMPARE(s->projectId(), std::optional<int>(1));
        QCOMPARE(s->articleId(), std::optional<int>(2));
        QCOMPARE(s->confirmButton()->text(), QStringLiteral("Auswählen"));

        c.switchTo(3);
        QTRY_VERIFY(c.host.dialogs().isEmpty());
        QCOMPARE(f.live().state().value().projectArticleId, std::optional<int>(3));
        QCOMPARE(c.content->projectLabel()->text(), QStringLiteral("Pfarrei Test / Seelsorge"));
        // Only the selection changed: nothing went to the gateway.
        QCOMPARE(positionOf(f, communicator::WT_COMMAND_LIVE_TIMER), -1);
        QCOMPARE(positionOf(f, communicator::WT_COMMAND_FINALIZE_LIVE_TIMER), -1);
    }

    // A switch is a booking of the old article followed by a new start. Started at 06:00 UTC and
    // switched at 09:00, it books 3 hours on article 2 and runs on from 09:00 on article 3.
    void switchWhileRunningBooksThenStarts() {
        Fixture f({1}, setting());
        seedHolders(f);
        startOnGateway(f);
        f.clock.advance(3h);
        Content c(f);
        c.clickProject();
        QCOMPARE(c.selector()->confirmButton()->text(), QStringLiteral("Wechseln"));
        c.switchTo(3);
        QTRY_VERIFY(c.host.dialogs().isEmpty());
        const int booking = positionOf(f, communicator::WT_COMMAND_FINALIZE_LIVE_TIMER);
        // The second add in the log, since the first one started the timer in startOnGateway().
        const int restart = positionOf(f, communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_ADD, 1);
        QVERIFY(booking >= 0);
        QVERIFY(restart > booking);
        const WorktimeInputLiveState state = f.live().state().value();
        QVERIFY(state.isRunning);
        QCOMPARE(state.startTimeUtc, std::optional<QDateTime>(utc("2024-06-10T09:00:00")));
        QCOMPARE(state.projectArticleId, std::optional<int>(3));
        // Looks at the request as sent, so the new article must have reached the gateway and not
        // just the local state.
        QCOMPARE(f.sentTimer(f.commands(communicator::WT_COMMAND_LIVE_TIMER).back()).project_article_id(), 3);
        // Three hours on the old article.
        QCOMPARE(f.hours().state().size(), qsizetype(2));
        QCOMPARE(f.hours().state().last().workHours, 3.0);
        QCOMPARE(f.hours().state().last().projectArticleId, 2);
        QCOMPARE(c.work(), QStringLiteral("00:00:00"));
        // The booked 1.5 and 3 hours; the new timer still stands at zero.
        QCOMPARE(c.worked(), QStringLiteral("4:30 Stunden"));
    }

    // Work from 06:00 to 08:00 UTC, then a pause until the switch at 09:00: 2 hours are booked,
    // not 3. The new timer runs from 09:00 although the old one was paused.
    void switchWhilePausedBooksUpToThePause() {
        Fixture f({1}, setting());
        seedHolders(f);
        startOnGateway(f);
        f.clock.advance(2h);
        // The pause has to be finished before the clock moves on, or the break could begin an hour
        // later and the booked hours would differ.
        QVERIFY(f.await<bool>([&](QObject* ctx, Callback<bool> d) { f.actions().pause(ctx, d); }));
        f.clock.advance(1h);
        Content c(f);
        c.clickProject();
        QCOMPARE(c.selector()->confirmButton()->text(), QStringLiteral("Wechseln"));
        c.switchTo(3);
        QTRY_VERIFY(c.host.dialogs().isEmpty());
        QVERIFY(positionOf(f, communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_ADD, 1) >
                positionOf(f, communicator::WT_COMMAND_FINALIZE_LIVE_TIMER));
        QCOMPARE(f.hours().state().last().workHours, 2.0);
        QVERIFY(f.live().state().value().isRunning);
        QCOMPARE(f.live().state().value().startTimeUtc, std::optional<QDateTime>(utc("2024-06-10T09:00:00")));
    }

    // The refusal comes before anything is sent: no booking and no second start stand in the log,
    // and the timer keeps its start and its article 2. The dialog closes all the same, and the
    // reason goes to the error holder.
    void weeklyLimitRefusalKeepsTimerAndSelection() {
        Fixture f({1}, setting());
        seedHolders(f);
        f.config({15, 7, 10.0, 4});
        startOnGateway(f);
        f.clock.advance(3h);
        Content c(f);
        // Created just before the switch, so it does not count changes from the set-up.
        QSignalSpy errors(&f.errors(), &StateHolder::changed);
        c.clickProject();
        c.switchTo(3);
        QTRY_VERIFY(c.host.dialogs().isEmpty());
        QVERIFY(!errors.isEmpty());
        QVERIFY(f.errors().state());
        QVERIFY(!f.errors().state()->message.isEmpty());
        QCOMPARE(positionOf(f, communicator::WT_COMMAND_FINALIZE_LIVE_TIMER), -1);
        QCOMPARE(positionOf(f, communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_ADD, 1), -1);
        const WorktimeInputLiveState state = f.live().state().value();
        QCOMPARE(state.startTimeUtc, std::optional<QDateTime>(utc("2024-06-10T06:00:00")));
        QCOMPARE(state.projectArticleId, std::optional<int>(2));
        QCOMPARE(c.content->projectLabel()->text(), QStringLiteral("Pfarrei Test / Verwaltung"));
    }

    // A switch on a timer of an earlier day cannot book it up to now (that
    // would end on another day): it leads to the forgotten clock-out
    // prompt, where the end on the start day is chosen, and books nothing.
    void switchOnAnEarlierDayTimerLeadsToThePrompt_data() {
        QTest::addColumn<bool>("running");
        QTest::newRow("running since yesterday") << true;
        QTest::newRow("paused yesterday") << false;
    }
    void switchOnAnEarlierDayTimerLeadsToThePrompt() {
        QFETCH(bool, running);
        Fixture f({1}, setting());
        seedHolders(f);
        f.clock.setNow(utc("2024-06-09T06:00:00"));
        startOnGateway(f);
        if (!running) {
            // Paused an hour after the start and still on the start day, so both rows have a timer
            // that belongs to 9 June.
            f.clock.setNow(utc("2024-06-09T07:00:00"));
            QVERIFY(f.await<bool>([&](QObject* c, Callback<bool> d) { f.actions().pause(c, d); }));
        }
        f.clock.setNow(utc("2024-06-10T08:00:00"));
        int asked = 0;
        QObject::connect(&f.scope().read(forgottenClockOutRequestsProvider),
                         &ForgottenClockOutRequests::requested, &f.context,
                         [&asked](int tenant) { asked += tenant == kTenant ? 1 : 100; });
        Content c(f);
        c.clickProject();
        c.switchTo(3);
        QTRY_COMPARE(asked, 1);
        QTRY_VERIFY(c.host.dialogs().isEmpty());
        // Being led to the prompt is not reported as an error, and the timer below keeps its start
        // and article.
        QVERIFY(!f.errors().state());
        QCOMPARE(positionOf(f, communicator::WT_COMMAND_FINALIZE_LIVE_TIMER), -1);
        QCOMPARE(positionOf(f, communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_ADD, 1), -1);
        const WorktimeInputLiveState state = f.live().state().value();
        QCOMPARE(state.startTimeUtc, std::optional<QDateTime>(utc("2024-06-09T06:00:00")));
        QCOMPARE(state.projectArticleId, std::optional<int>(2));
    }

    void failingStartAfterTheBookingLeavesNoTimer() {
        Fixture f({1}, setting());
        seedHolders(f);
        startOnGateway(f);
        f.clock.advance(3h);
        // Installed only after startOnGateway(), whose own add would be refused too and end the
        // program.
        f.life.gateway.setResponder([&](const RecordedRequest& request) -> std::optional<Reply> {
            if (request.command && request.action() == communicator::WT_COMMAND_LIVE_TIMER &&
                request.command->operation() == communicator::CRUD_ADD)
                return Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Start abgelehnt");
            return f.store.answer(request);
        });
        Content c(f);
        c.clickProject();
        c.switchTo(3);
        QTRY_VERIFY(c.host.dialogs().isEmpty());
        QVERIFY(positionOf(f, communicator::WT_COMMAND_FINALIZE_LIVE_TIMER) >= 0);
        // The booking stands and is not taken back: 3 hours are in the list, no timer runs, and
        // the newly chosen article 3 stays selected, so that the user can start it again.
        QVERIFY(!f.live().state().value().startTimeUtc);
        QCOMPARE(f.live().state().value().projectArticleId, std::optional<int>(3));
        QVERIFY(f.errors().state());
        QCOMPARE(f.errors().state()->message, QStringLiteral("Start abgelehnt"));
        QCOMPARE(f.hours().state().last().workHours, 3.0);
    }
};

// Widgets need a QApplication before the first of them is built. The value of qExec() is handed
// on, as it is 0 only when no test failed.
static int workingInputLiveContentMain(int argc, char** argv) {
    QApplication app(argc, argv);
    TestWorkingInputLiveContent test;
    return QTest::qExec(&test, argc, argv);
}
ORV_TEST_MAIN_FUNCTION(workingInputLiveContentMain)

} // namespace tst_working_input_live_content

#include "tst_working_input_live_content.moc"
