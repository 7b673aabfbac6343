/*
 * Tests AppMessageBus: which messages disappear by themselves and when, how progress messages
 * change and end, and which actions raise a change signal. Apart from the last test, the bus gets
 * its clock and its delays from a ManualTimeline, so hours pass at once and a limit can be checked
 * to the millisecond. Each test and each data row starts with a fresh timeline and bus, so ids
 * begin at 0 and the clock at its start time. The last test takes the bus from an application
 * scope and waits for a real timer.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "manual_timeline.h"
#include "support/foreign_zone.h"

using namespace orv;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_message_bus {

namespace {

// In the order of the bus's list, so comparisons check position as well as presence.
QList<int> ids(const AppMessageBus& bus) {
    QList<int> out;
    for (const AppMessage& m : bus.state())
        out << m.id;
    return out;
}

// Returns null for an id that is not in the list. The pointer refers to the bus's own list, so
// look the message up again after anything that changes it.
const AppMessage* find(const AppMessageBus& bus, int id) {
    for (const AppMessage& m : bus.state()) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

// An action that does nothing, for tests where only the presence of one matters.
AppMessageAction noAction() {
    return syncMessageAction([] {});
}

} // namespace

class TestMessageBus : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test and every data row. The timeline comes first, because
    // the bus is built with its clock and its delay function.
    void init() {
        m_time = std::make_unique<ManualTimeline>();
        m_bus = std::make_unique<AppMessageBus>(m_time->clock(), m_time->delay());
    }
    void cleanup() {
        // The bus goes first, as it was given a pointer to the timeline's clock. Delays still
        // waiting are dropped with the timeline and do not run.
        m_bus.reset();
        m_time.reset();
    }

    // How long each kind stays by itself; -1 means until closed.
    void dismissalByKind_data() {
        // The number selects the case in the switch of dismissalByKind, so rows and cases have to
        // be changed together.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("staysMs");
        QTest::newRow("info") << 0 << 4000;
        QTest::newRow("success") << 1 << 4000;
        QTest::newRow("warning persistent") << 2 << -1;
        QTest::newRow("error not persistent") << 3 << 6000;
        QTest::newRow("warning default") << 4 << 5000;
        QTest::newRow("error default") << 5 << -1;
        // An action keeps the message open despite the 4 s passed to show.
        QTest::newRow("info with an action") << 6 << -1;
        // The action outweighs even an explicit persistent = false.
        QTest::newRow("error with an action, not persistent") << 7 << -1;
        // Persistent wins over the 1 s duration.
        QTest::newRow("show persistent") << 8 << -1;
        QTest::newRow("show with 1500 ms") << 9 << 1500;
    }
    void dismissalByKind() {
        QFETCH(int, kind);
        QFETCH(int, staysMs);
        AppMessageBus& bus = *m_bus;
        // No message has this id, as the bus counts from 0, so a kind without a case would fail at
        // the first lookup.
        int id = -1;
        switch (kind) {
        case 0:
            id = bus.info(QStringLiteral("i"));
            break;
        case 1:
            id = bus.success(QStringLiteral("s"));
            break;
        case 2:
            id = bus.warning(QStringLiteral("w"), {.persistent = true});
            break;
        case 3:
            id = bus.error(QStringLiteral("e"), {.persistent = false});
            break;
        case 4:
            id = bus.warning(QStringLiteral("w"));
            break;
        case 5:
            id = bus.error(QStringLiteral("e"));
            break;
        case 6:
            id = bus.show(QStringLiteral("i"), 4s, AppMessageType::info,
                          {.actionLabel = QStringLiteral("Öffnen"), .onAction = noAction()});
            break;
        case 7:
            id = bus.error(
                QStringLiteral("e"),
                {.persistent = false, .actionLabel = QStringLiteral("Nochmals"), .onAction = noAction()});
            break;
        case 8:
            id = bus.show(QStringLiteral("p"), 1s, AppMessageType::success, {.persistent = true});
            break;
        case 9:
            id = bus.show(QStringLiteral("t"), 1500ms, AppMessageType::warning);
            break;
        }
        QVERIFY(find(bus, id));
        if (staysMs < 0) {
            QVERIFY(find(bus, id)->persistent);
            // Far longer than any duration in the table, so a timer started by mistake would have
            // fired.
            m_time->advance(1h);
            QVERIFY(find(bus, id));
            bus.dismiss(id);
            QVERIFY(!find(bus, id));
        } else {
            // Checks both sides of the limit: an info message is still there at 3999 ms and gone
            // at 4000 ms.
            m_time->advance(std::chrono::milliseconds(staysMs - 1));
            QVERIFY(find(bus, id));
            m_time->advance(1ms);
            QVERIFY(!find(bus, id));
        }
    }

    void messagesCarryTheirFields() {
        // Moves the clock away from its start, so a creation time taken from the start would be
        // noticed.
        m_time->advance(1500ms);
        const int id = m_bus->error(QStringLiteral("Speichern fehlgeschlagen"),
                                    {.title = QStringLiteral("Dokument"),
                                     .actionLabel = QStringLiteral("Nochmals"),
                                     .onAction = noAction()});
        const AppMessage& m = *find(*m_bus, id);
        QCOMPARE(m.type, AppMessageType::error);
        QCOMPARE(m.title, std::optional<QString>(QStringLiteral("Dokument")));
        // The application's clock, read in Zurich time whatever the
        // machine's zone (this test runs in Tokyo).
        QCOMPARE(m.createdAt, m_time->start().addMSecs(1500));
        QCOMPARE(m.createdAt.timeZone(), AppTime::zone());
        // The timeline starts at 09:00 UTC, which is 10:00 in Zurich on 1 March; the 1500 ms are
        // added to that.
        QCOMPARE(m.createdAt.time(), QTime(10, 0, 1, 500));
        // An error stays until closed by default, yet still carries the duration used when it is
        // not persistent.
        QCOMPARE(m.duration, 6000ms);
        QVERIFY(m.hasAction());
        // info, success and warning carry no title and no action.
        const AppMessage& w = *find(*m_bus, m_bus->warning(QStringLiteral("w")));
        QVERIFY(!w.title && !w.hasAction());
        QCOMPARE(w.duration, 5000ms);
    }

    void idsCountUpOldestFirst() {
        QSignalSpy changed(m_bus.get(), &StateHolder::changed);
        const int a = m_bus->info(QStringLiteral("a"));
        const int b = m_bus->error(QStringLiteral("b"));
        const int c = m_bus->showProgress(QStringLiteral("c"), std::nullopt, 3);
        QCOMPARE((QList<int>{a, b, c}), (QList<int>{0, 1, 2}));
        QCOMPARE(ids(*m_bus), (QList<int>{0, 1, 2}));
        // One signal for each message posted.
        QCOMPARE(changed.count(), 3);
        // Closing one leaves the others untouched.
        const QList<AppMessage> before = m_bus->state();
        m_bus->dismiss(b);
        QCOMPARE(ids(*m_bus), (QList<int>{0, 2}));
        // The list copied before the close serves as the reference for the message that was not
        // closed.
        QCOMPARE(find(*m_bus, a)->text, before.at(0).text);
        // The id is already gone, so this raises no further signal: the count stays at three posts
        // and one close.
        m_bus->dismiss(b);
        QCOMPARE(changed.count(), 4);
    }

    // Four messages posted quickly: the newest three are shown; when one of
    // them goes, the first comes back into view while its time runs.
    void newestThreeAndTheFirstComesBack() {
        // Posted at 0 ms and due at 4000 ms; the three errors that follow stay until closed.
        const int first = m_bus->info(QStringLiteral("1"));
        m_time->advance(500ms);
        m_bus->error(QStringLiteral("2"));
        const int third = m_bus->error(QStringLiteral("3"));
        m_bus->error(QStringLiteral("4"));
        auto texts = [this] {
            QStringList t;
            for (const AppMessage& m : m_bus->newest(3))
                t << m.text;
            return t;
        };
        QCOMPARE(texts(), (QStringList{"2", "3", "4"}));
        m_bus->dismiss(third);
        // The list shown is oldest first, so the returning message appears at the front, not at
        // the end.
        QCOMPARE(texts(), (QStringList{"1", "2", "4"}));
        // The first message's own timer kept running while it was hidden.
        m_time->advance(3500ms);
        QVERIFY(!find(*m_bus, first));
        QCOMPARE(texts(), (QStringList{"2", "4"}));
    }

    // An early close does not stop the timer, and the timer then hits nothing.
    void timerAfterEarlyCloseChangesNothing() {
        const int a = m_bus->info(QStringLiteral("a"));
        m_bus->dismiss(a);
        const int b = m_bus->error(QStringLiteral("b"));
        // Created after the posts and the close, so it counts only what the expiring timer causes.
        QSignalSpy changed(m_bus.get(), &StateHolder::changed);
        // The delay of the closed message falls due now, finds no message with its id and raises
        // no signal.
        m_time->advance(4s);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(ids(*m_bus), QList<int>{b});
    }

    // The final type decides what happens afterwards: success and info go after their time,
    // warning and error stay until closed.
    void progressRunsAndFinishes_data() {
        QTest::addColumn<AppMessageType>("finalType");
        QTest::addColumn<bool>("stays");
        QTest::newRow("success goes") << AppMessageType::success << false;
        QTest::newRow("info goes") << AppMessageType::info << false;
        QTest::newRow("warning stays") << AppMessageType::warning << true;
        QTest::newRow("error stays") << AppMessageType::error << true;
    }
    void progressRunsAndFinishes() {
        QFETCH(AppMessageType, finalType);
        QFETCH(bool, stays);
        // A second message, to show that updating and finishing leave the others and their order
        // alone.
        const int other = m_bus->error(QStringLiteral("other"));
        const int id = m_bus->showProgress(QStringLiteral("Import"), QStringLiteral("Mitglieder"), 0);
        const QDateTime created = find(*m_bus, id)->createdAt;
        {
            const AppMessage& m = *find(*m_bus, id);
            QCOMPARE(m.type, AppMessageType::info);
            QVERIFY(m.persistent);
            QCOMPARE(m.progress->label(), QStringLiteral("0 / 0"));
            // A total of 0 gives the value 0, so callers need not guard against a division by
            // zero.
            QCOMPARE(m.progress->value(), 0.0);
        }
        m_time->advance(1min);
        QVERIFY(find(*m_bus, id)); // nothing dismisses a running progress

        // Passes a new count, detail, text and total in one call: 3 of 10 gives the label 3 / 10
        // and the value 0.3.
        m_bus->updateProgress(id, 3, QStringLiteral("Anna Muster"), QStringLiteral("Import läuft"),
                              std::nullopt, 10);
        {
            const AppMessage& m = *find(*m_bus, id);
            QCOMPARE(m.progress->label(), QStringLiteral("3 / 10"));
            QCOMPARE(m.progress->value(), 0.3);
            QCOMPARE(m.progress->detail, std::optional<QString>(QStringLiteral("Anna Muster")));
            QCOMPARE(m.text, QStringLiteral("Import läuft"));
            QVERIFY(!m.title);
            // An update changes the message in place: it keeps its creation time, and below also
            // its id and its position.
            QCOMPARE(m.createdAt, created);
        }
        QCOMPARE(ids(*m_bus), (QList<int>{other, id}));

        m_bus->finishProgress(id, QStringLiteral("Import fertig"), std::nullopt, finalType);
        {
            const AppMessage& m = *find(*m_bus, id);
            QCOMPARE(m.type, finalType);
            // Without progress data the message is an ordinary one again, and its type decides
            // whether it is persistent.
            QVERIFY(!m.progress);
            QCOMPARE(m.persistent, stays);
            // The duration is 4 s for each final type, also for the ones that stay and do not use
            // it.
            QCOMPARE(m.duration, 4000ms);
            QCOMPARE(m.createdAt, created);
        }
        // The time counts from finishing, not from creation, which is already a minute back.
        m_time->advance(3999ms);
        QVERIFY(find(*m_bus, id));
        m_time->advance(1ms);
        QCOMPARE(find(*m_bus, id) != nullptr, stays);
        QVERIFY(find(*m_bus, other));
    }

    void progressOfAClosedMessageChangesNothing() {
        const int id = m_bus->showProgress(QStringLiteral("Export"), std::nullopt, 5);
        const int keep = m_bus->info(QStringLiteral("keep"));
        m_bus->dismiss(id);
        // Watches only the calls on the closed message, as both posts and the close came earlier.
        QSignalSpy changed(m_bus.get(), &StateHolder::changed);
        m_bus->updateProgress(id, 2, std::nullopt, QStringLiteral("x"), std::nullopt, 5);
        // Finishing is tried with a type that stays and with one that goes; neither may bring the
        // closed message back.
        m_bus->finishProgress(id, QStringLiteral("y"), std::nullopt, AppMessageType::error);
        m_bus->finishProgress(id, QStringLiteral("y"), std::nullopt, AppMessageType::success);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(ids(*m_bus), QList<int>{keep});
        m_time->advance(4s); // the keep message's own timer
        QVERIFY(m_bus->state().isEmpty());
    }

    // A delay that falls due after its bus is gone touches nothing: not the
    // freed bus (ASan), and not a newer bus that may sit at the same address
    // with a message of the same id.
    void delayAfterTheBusIsGone() {
        m_bus->show(QStringLiteral("alt"), 1s, AppMessageType::info);
        // The delay now waiting belongs to the first bus and outlives it, because the timeline
        // holds it.
        QCOMPARE(m_time->pendingCount(), 1);
        m_bus.reset();
        m_bus = std::make_unique<AppMessageBus>(m_time->clock(), m_time->delay());
        const int id = m_bus->info(QStringLiteral("neu"));
        // Ids restart with each bus, so the old delay cannot tell by the id alone that this
        // message is not its own.
        QCOMPARE(id, 0); // the same id as the gone bus's message
        QSignalSpy changed(m_bus.get(), &StateHolder::changed);

        m_time->advance(1s);
        // Two delays were waiting, due at 1 s and 4 s; the first has now run and the new bus's
        // remains.
        QCOMPARE(m_time->pendingCount(), 1); // the gone bus's delay has run
        QCOMPARE(changed.count(), 0);
        QCOMPARE(ids(*m_bus), QList<int>{id});
        // The new bus's own delay still works.
        m_time->advance(3s);
        QVERIFY(m_bus->state().isEmpty());
    }

    // The scope's bus: real timers, and the process-wide application clock.
    void scopeBusUsesRealTimersAndTheAppClock() {
        ManualClock clock(AppTime::dateTime(2024, 7, 1, 8, 30));
        // Replaces the process-wide clock while it lives. It is declared before the scope, so the
        // scope and its bus are gone before the former clock returns.
        ScopedAppClock useClock(clock);
        AppScope scope;
        AppMessageBus& bus = scope.read(appMessageBusProvider);
        bus.show(QStringLiteral("kurz"), 1ms, AppMessageType::info);
        // The event loop has not run since the post, so even a 1 ms timer cannot have removed the
        // message yet.
        QCOMPARE(bus.state().size(), 1);
        QCOMPARE(bus.state().first().createdAt, AppTime::dateTime(2024, 7, 1, 8, 30));
        QCOMPARE(bus.state().first().createdAt.time(), QTime(8, 30));
        // A real timer needs the event loop, which QTRY_VERIFY runs while waiting. The manual
        // clock stands still, so the message does not expire by its reading.
        QTRY_VERIFY(bus.state().isEmpty());
    }

private:
    // Declared before the bus so that it is destroyed after it, in case cleanup has not reset
    // both.
    std::unique_ptr<ManualTimeline> m_time;
    std::unique_ptr<AppMessageBus> m_bus;
};

// The foreign zone makes the checks of Zurich time meaningful, since local machine time would give
// other hours.
ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestMessageBus)

} // namespace tst_message_bus

#include "tst_message_bus.moc"
