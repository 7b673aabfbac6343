/*
 * Plays sequences of live timer steps against a LiveTimerWorld and fails when the world's own
 * check finds a broken rule. One factory adapts the world's step table for the explorer, and both
 * tests use it. The first parses sequences written as text and replays them, the second lets the
 * explorer draw sequences from seeds. The text therefore depends on the step names in that table.
 */
#include <QtTest>

#include "live_timer_world.h"
#include "support/explorer.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace orv::test::livetimer;

// Its own namespace: the tests of an area are compiled together.
namespace tst_live_timer_explorer {

namespace {

explore::Explorer<LiveTimerWorld> explorer() {
    QList<explore::StepKind<LiveTimerWorld>> kinds;
    // The callable keeps its own copy of the member pointer, because step is a reference that ends
    // with the loop.
    for (const LiveTimerStep& step : liveTimerSteps())
        kinds.append({step.name,
                      [run = step.run](LiveTimerWorld& w, quint32 arg) {
                          // beginStep and endStep must enclose every step, so the result waits in
                          // done; returning it straight from the call would skip endStep.
                          w.beginStep();
                          std::optional<QString> done = (w.*run)(arg);
                          w.endStep();
                          return done;
                      },
                      step.weight});
    // The second argument builds a new world at each call, so nothing is carried over from an
    // earlier one.
    return explore::Explorer<LiveTimerWorld>(
        kinds, [] { return std::make_unique<LiveTimerWorld>(); },
        [](LiveTimerWorld& w) -> std::optional<explore::Violation> {
            // An empty result from check() means that no rule is broken.
            if (std::optional<Broken> broken = w.check())
                return explore::Violation{broken->key, broken->detail};
            return std::nullopt;
        });
}

// Steps per sequence: a working day or two with a stop between.
constexpr int kLength = 24;

} // namespace

// Random sequences of what the user, another device, the server, the clock
// and a stop of the program do to the live timer: after every step each
// clocked minute is in exactly one place.
class TestLiveTimerExplorer : public QObject {
    Q_OBJECT

private slots:
    // When this fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // The sequences the explorer found, shrunk to their fewest steps.
    void foundSequences_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("fault"); // empty: mended
        // Items are played from left to right, each a step name and its argument: "night 1" is the
        // step night with arg 1.
        QTest::newRow("prompt discards at 00:15 a timer the week limit kept from rolling over")
            << "start 0, limit 0, night 1, prompt 0" << QString();
        QTest::newRow("prompt ends at 10:00, answered at 00:30")
            << "limit 0, start 0, night 2, prompt 1" << QString();
        QTest::newRow("prompt discards at Thursday 00:30 a timer from Monday")
            << "start 0, night 0, night 0, night 0, wait 0, prompt 0" << QString();
        QTest::newRow("a pause from midnight to 01:00 taken off the start day's entry")
            << "start 0, limit 0, night 0, pause 0, wait 1, resume 0, prompt 1" << QString();
        // The first pause spans the night and is resumed; the second is still open when the prompt
        // step comes.
        QTest::newRow("a pause across midnight counts as work on the new day")
            << "limit 0, start 0, wait 11, wait 11, wait 6, pause 0, night 2, resume 0, wait 0, pause 0, "
               "prompt 1"
            << QString();
        QTest::newRow("a break after the prompt's end taken off the start day's entry")
            << "limit 0, start 0, wait 7, pause 0, wait 1, resume 0, night 2, prompt 1" << QString();
        QTest::newRow("a break after midnight, the program stopped before the prompt")
            << "limit 0, start 0, night 0, pause 0, wait 1, resume 0, restart 0, clockout 0, prompt 1"
            << QString();
        // From here on a fault step stands ahead of the typed or clockout step it is to disturb;
        // placed after it, the row would miss its case.
        QTest::newRow("typed entry saved again after its answer was lost") << "fault 3, typed 2" << QString();
        QTest::newRow("booking by hand saved again after its answer was lost")
            << "limit 0, start 0, wait 11, fault 3, clockout 4" << QString();
        QTest::newRow("booking by hand closed after its answer was lost")
            << "limit 0, start 0, wait 11, fault 3, clockout 1" << QString();
        QTest::newRow("booking by hand lost, the typed entry of the same hours taken for it")
            << "typed 1, limit 0, start 0, wait 7, fault 2, clockout 2, clockout 0" << QString();
        // Same steps as the next row up to clockout 1; there a restart takes the place of the
        // wait.
        QTest::newRow("booking by hand answered late")
            << "start 0, wait 6, typed 1, fault 4, limit 0, clockout 1, wait 0" << QString();
        QTest::newRow("booking by hand answered late, program stopped first")
            << "start 0, wait 6, typed 1, fault 4, limit 0, clockout 1, restart 0, clockout 0" << QString();
        QTest::newRow("booking by hand never answered, program stopped")
            << "typed 1, limit 0, start 0, wait 7, fault 5, clockout 2, restart 0, clockout 0" << QString();
    }
    void foundSequences() {
        QFETCH(QString, steps);
        QFETCH(QString, fault);
        const explore::Explorer<LiveTimerWorld> e = explorer();
        const std::optional<QList<explore::Choice>> choices = e.parse(steps);
        // Text that does not parse ends the test here, before choices is dereferenced.
        QVERIFY(choices);
        const explore::Outcome o = e.run(*choices);
        // A row with a fault text must fail: once its sequence passes, Qt Test reports an
        // unexpected pass, and the text has to be emptied.
        if (!fault.isEmpty())
            QEXPECT_FAIL("", qPrintable(fault), Continue);
        QVERIFY2(!o.failed(), qPrintable(e.report(o)));
    }

    // Fixed seeds here; new ones for as long as ORV_EXPLORE_SECONDS says.
    void randomSequences() {
        // Changed steps or weights can make the same seeds play other sequences, so a failure
        // worth keeping belongs in foundSequences as text.
        const explore::Summary s = explorer().explore({1, 2, 3, 4, 5, 6}, kLength);
        // Logged before the check, which returns on failure, so the counts show either way.
        qInfo("%d sequences, %lld steps", s.sequences, s.steps);
        QVERIFY(s.failures.isEmpty());
    }
};

ORV_TEST_GUILESS_MAIN(TestLiveTimerExplorer)

} // namespace tst_live_timer_explorer

#include "tst_live_timer_explorer.moc"
