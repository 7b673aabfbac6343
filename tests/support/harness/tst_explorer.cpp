#include <QtTest>

#include "support/explorer.h"
#include "support/test_main.h"

using namespace orv::test::explore;

// Its own namespace: the tests of an area are compiled together.
namespace tst_explorer {

namespace {

// A toy store with a planted fault: writes wait in a buffer, a flush makes
// them durable, a crash loses the buffer. The fault: a flush of exactly
// three buffered writes keeps only two. Reads and crashes are noise the
// shrinking must drop.
struct Toy {
    QList<int> buffer;
    QList<int> disk;
    QList<int> flushed; // what the user was told is durable
    int next = 0;
    bool faulty = true;
};

QList<StepKind<Toy>> toySteps() {
    return {
        {u"write"_qs,
         [](Toy& t, quint32 arg) -> std::optional<QString> {
             t.buffer.append(t.next++);
             return u"write %1"_qs.arg(arg % 10);
         },
         3},
        {u"flush"_qs,
         [](Toy& t, quint32) -> std::optional<QString> {
             QList<int> kept = t.buffer;
             if (t.faulty && kept.size() == 3)
                 kept.removeLast();
             t.flushed += t.buffer;
             t.disk += kept;
             t.buffer.clear();
             return u"flush"_qs;
         }},
        {u"read"_qs,
         [](Toy& t, quint32 arg) -> std::optional<QString> {
             if (t.disk.isEmpty())
                 return std::nullopt; // nothing to read yet: skipped
             return u"read %1"_qs.arg(t.disk.at(int(arg % quint32(t.disk.size()))));
         }},
        {u"crash"_qs,
         [](Toy& t, quint32) -> std::optional<QString> {
             t.buffer.clear();
             return u"crash"_qs;
         }},
    };
}

std::optional<Violation> toyCheck(Toy& t) {
    for (const int value : t.flushed) {
        if (!t.disk.contains(value))
            return Violation{u"flushed write lost"_qs, u"write %1 is not on disk"_qs.arg(value)};
    }
    return std::nullopt;
}

Explorer<Toy> toyExplorer(bool faulty) {
    return Explorer<Toy>(
        toySteps(),
        [faulty] {
            auto t = std::make_unique<Toy>();
            t->faulty = faulty;
            return t;
        },
        toyCheck);
}

QList<quint64> seeds(int count) {
    QList<quint64> list;
    for (int i = 1; i <= count; ++i)
        list.append(quint64(i));
    return list;
}

} // namespace

class ExplorerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The test decides the mode, whatever the shell that runs it holds.
        for (const char* name :
             {"ORV_EXPLORE_SECONDS", "ORV_EXPLORE_SEED", "ORV_EXPLORE_REPLAY", "ORV_EXPLORE_STEPS"})
            qunsetenv(name);
    }

    // The same seed draws the same steps; another seed other steps.
    void seedsAreDeterministic() {
        const Explorer<Toy> e = toyExplorer(true);
        QCOMPARE(e.draw(7, 40), e.draw(7, 40));
        QVERIFY(e.draw(7, 40) != e.draw(8, 40));
        const Outcome a = e.run(e.draw(7, 40), 7);
        const Outcome b = e.run(e.draw(7, 40), 7);
        QCOMPARE(a.done, b.done);
        QCOMPARE(a.failed(), b.failed());
    }

    // The planted fault is found by the fixed seeds and shrunk to the one
    // shortest sequence that shows it: three writes and a flush.
    void findsAndShrinksPlantedFault() {
        const Explorer<Toy> e = toyExplorer(true);
        const Summary summary = e.explore(seeds(20), 30);
        QCOMPARE(summary.failures.size(), 1);
        const Outcome& shrunk = summary.failures.first();
        QCOMPARE(shrunk.violation->key, u"flushed write lost"_qs);
        QCOMPARE(e.format(shrunk.choices), u"write 0, write 0, write 0, flush 0"_qs);
        QCOMPARE(shrunk.done, (QStringList{u"write 0"_qs, u"write 0"_qs, u"write 0"_qs, u"flush"_qs}));
        QVERIFY(shrunk.seed >= 1 && shrunk.seed <= 20);
        const QString report = e.report(shrunk);
        QVERIFY2(report.contains(u"seed %1 "_qs.arg(shrunk.seed)), qPrintable(report));
        QVERIFY2(report.contains(u"ORV_EXPLORE_REPLAY=\"write 0, write 0, write 0, flush 0\""_qs),
                 qPrintable(report));
        // The fixed seeds stop at the first failure.
        QCOMPARE(summary.sequences, int(shrunk.seed));

        // The printed form replays to the same failure.
        const std::optional<QList<Choice>> replay = e.parse(e.format(shrunk.choices));
        QVERIFY(replay);
        QVERIFY(e.run(*replay).failed());
    }

    // Without the fault nothing breaks, in the fixed seeds and in a timed
    // run of new seeds.
    void sound_data() {
        QTest::addColumn<QByteArray>("seconds");
        QTest::newRow("fixed seeds") << QByteArray();
        QTest::newRow("long mode") << QByteArray("1");
    }
    void sound() {
        QFETCH(QByteArray, seconds);
        if (!seconds.isEmpty())
            qputenv("ORV_EXPLORE_SECONDS", seconds);
        const Summary summary = toyExplorer(false).explore(seeds(20), 30);
        qunsetenv("ORV_EXPLORE_SECONDS");
        QVERIFY(summary.failures.isEmpty());
        QVERIFY(summary.sequences >= 20);
    }

    // A replay names its steps; an unknown step is refused.
    void parse() {
        const Explorer<Toy> e = toyExplorer(true);
        const std::optional<QList<Choice>> choices = e.parse(u"write 3, crash, read 12"_qs);
        QVERIFY(choices);
        QCOMPARE(*choices, (QList<Choice>{{0, 3}, {3, 0}, {2, 12}}));
        QVERIFY(!e.parse(u"write 3, explode 1"_qs));
    }
};

ORV_TEST_GUILESS_MAIN(ExplorerTest)

} // namespace tst_explorer

#include "tst_explorer.moc"
