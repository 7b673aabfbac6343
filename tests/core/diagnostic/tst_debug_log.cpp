/*
 * Checks the path of a log entry from AppLogger into the debug console: a DebugLogNotifier takes
 * the logger's sink and holds the newest entries, a list model shows them in reverse order through
 * a level filter, and formatting functions turn them into text. The sink is shared by the whole
 * process and has one holder at a time, so a notifier must exist before the entries a test wants
 * to see are logged. The notifier's list runs newest first, the model's rows oldest first; the
 * expected lists below depend on which of the two is read.
 */
#include <QSignalSpy>
#include <QtTest>

#include "communicator.pb.h"
#include "core/diagnostic/debug_log_format.h"
#include "core/diagnostic/debug_log_model.h"
#include "core/diagnostic/debug_log_notifier.h"
#include "core/logging/app_logger.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/time/app_clock.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_debug_log {

namespace {

// Keeps the order it is given, which is newest first for a notifier's state.
QStringList messages(const QList<DebugLogEntry>& entries) {
    QStringList out;
    for (const DebugLogEntry& e : entries)
        out << e.message;
    return out;
}

// Reads through the model's own rows, so the result shows what the filter lets through, from the
// top row down.
QStringList rows(const DebugLogListModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.entryAt(r).message;
    return out;
}

void logAt(LogLevel level, const QString& message) {
    AppLogger::log(level, message, {.source = QStringLiteral("Test/log")});
}

} // namespace

class TestDebugLog : public QObject {
    Q_OBJECT

private slots:
    void keepsTheNewest300NewestFirst() {
        DebugLogNotifier log;
        QSignalSpy spy(&log, &StateHolder::changed);
        for (int i = 1; i <= 301; ++i)
            AppLogger::info(QStringLiteral("m%1").arg(i));
        QCOMPARE(log.state().size(), qsizetype(300));
        QCOMPARE(log.state().first().message, QStringLiteral("m301"));
        QCOMPARE(log.state().last().message, QStringLiteral("m2"));
        // One signal for each entry, also for the last one, which pushes "m1" out: dropping and
        // adding count as a single change.
        QCOMPARE(spy.count(), 301);
        // Counts what was added, not what is held, so it goes on past the limit of 300.
        QCOMPARE(log.addedSinceClear(), quint64(301));

        log.clear();
        QVERIFY(log.state().isEmpty());
        AppLogger::warning(QStringLiteral("danach"));
        QCOMPARE(messages(log.state()), QStringList{"danach"});
    }

    void aNewScopeStartsEmptyAndTheOldSinkGoes() {
        ResettableProviderScope scopes;
        // Reading the provider creates the holder, and with it the sink. Without this read the
        // next entry would be lost.
        scopes.scope().read(debugLogProvider);
        AppLogger::info(QStringLiteral("vorher"));
        QCOMPARE(messages(scopes.scope().read(debugLogProvider).state()), QStringList{"vorher"});

        scopes.reset();                               // sign-out: the old holder detaches its sink
        AppLogger::info(QStringLiteral("ohne Sink")); // kept by nobody, harms nobody
        DebugLogNotifier& fresh = scopes.scope().read(debugLogProvider);
        QVERIFY(fresh.state().isEmpty());
        AppLogger::info(QStringLiteral("nachher"));
        QCOMPARE(messages(fresh.state()), QStringList{"nachher"});

        // A holder that goes after another took the sink leaves it alone.
        auto older = std::make_unique<DebugLogNotifier>();
        DebugLogNotifier newer;
        // The older holder goes second to last in time but no longer owns the sink. Its destructor
        // has to notice that, or "weiter" would not reach the newer one.
        older.reset();
        AppLogger::info(QStringLiteral("weiter"));
        QCOMPARE(messages(newer.state()), QStringList{"weiter"});
    }

    void entryText() {
        // 09:15:02 in winter UTC is 10:15:02 in Zurich.
        ManualClock clock(QDateTime(QDate(2025, 1, 20), QTime(9, 15, 2, 417), Qt::UTC));
        ScopedAppClock useClock(clock);
        DebugLogNotifier log;
        AppLogger::info(QStringLiteral("Starte queryFamily"),
                        {.source = QStringLiteral("MembersRepository/queryFamily"),
                         .data = {{QStringLiteral("action"), QStringLiteral("MEM_QUERY_FAMILY")},
                                  {QStringLiteral("tenantId"), 12}}});
        // Without a source type the entry counts as "client". Each data pair follows on its own
        // line, indented by four blanks, in the order given.
        QCOMPARE(
            debugLogLine(log.state().first()).plainText(),
            QStringLiteral("[10:15:02] [INFO] [client] [MembersRepository/queryFamily] - Starte queryFamily"
                           "\n    action: MEM_QUERY_FAMILY\n    tenantId: 12"));

        AppLogger::error(QStringLiteral("Antwort mit Fehler"),
                         {.source = QStringLiteral("GrpcGatewayService/query"),
                          .error = QStringLiteral("kaputt"),
                          .stackTrace = QStringLiteral("#0 main"),
                          .protoCode = communicator::DATA_NOT_FOUND,
                          .sourceType = LogSourceType::service});
        const DebugLogLine line = debugLogLine(log.state().first());
        // The blank after the bracket belongs to the part itself, so parts can be joined without
        // separators.
        QCOMPARE(line.level, QStringLiteral("[ERROR] "));
        QCOMPARE(line.sourceType, QStringLiteral("[service] "));
        QCOMPARE(line.details,
                 QStringLiteral("\n  ProtoCode: DATA_NOT_FOUND\n  Error: kaputt\n  Stack: #0 main"));

        // Copy: newest first, an empty line between entries.
        const QString copied = debugLogCopyText(log.state());
        // Splitting works because the details inside an entry use single line breaks; a detail
        // with an empty line would give more than two parts.
        const QStringList parts = copied.split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 2);
        QVERIFY(
            parts[0].startsWith(QStringLiteral("[10:15:02] [ERROR] [service] [GrpcGatewayService/query]")));
        QVERIFY(parts[1].startsWith(
            QStringLiteral("[10:15:02] [INFO] [client] [MembersRepository/queryFamily]")));
    }

    void modelListsOldestFirstAndGrowsByRows() {
        DebugLogNotifier log;
        DebugLogFilterNotifier filter;
        // The model works on the two notifiers declared above it, so it has to be destroyed before
        // them, which this order of declaration ensures.
        DebugLogListModel model(log, filter);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        logAt(LogLevel::info, QStringLiteral("a"));
        logAt(LogLevel::error, QStringLiteral("b"));
        QCOMPARE(rows(model), (QStringList{"a", "b"}));
        QCOMPARE(inserted.count(), 2);
        // Argument 1 of rowsInserted is the first new row: "b" came in at row 1, below "a" at row
        // 0.
        QCOMPARE(inserted.last().at(1).toInt(), 1); // at the bottom
        QCOMPARE(resets.count(), 0);

        // Beyond 300 the top row goes and the new one comes in at the bottom.
        for (int i = 0; i < 299; ++i)
            logAt(LogLevel::debug, QStringLiteral("d%1").arg(i));
        QCOMPARE(model.rowCount(), 300);
        QCOMPARE(model.entryAt(0).message, QStringLiteral("b"));
        QCOMPARE(model.entryAt(299).message, QStringLiteral("d298"));
        // "a", "b" and 299 more make 301 entries, one too many: a single row is removed and "d298"
        // ends at row 299. A view keeps its scroll position this way, which a reset would lose.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(resets.count(), 0);

        // The filter hides levels; hidden entries still age out.
        log.clear();
        QCOMPARE(model.rowCount(), 0);
        logAt(LogLevel::info, QStringLiteral("i"));
        logAt(LogLevel::debug, QStringLiteral("d"));
        filter.toggle(LogLevel::debug);
        QCOMPARE(rows(model), QStringList{"i"});
        logAt(LogLevel::debug, QStringLiteral("versteckt"));
        logAt(LogLevel::warning, QStringLiteral("w"));
        QCOMPARE(rows(model), (QStringList{"i", "w"}));
        // "i", "d", "versteckt" and "w" are four entries; 297 more make 301, so the oldest, "i",
        // is dropped although the new ones are hidden.
        for (int i = 0; i < 297; ++i)
            logAt(LogLevel::debug, QStringLiteral("x%1").arg(i));
        QCOMPARE(rows(model), QStringList{"w"}); // "i" fell off the end of the log
        QCOMPARE(messages(model.shownNewestFirst()), QStringList{"w"});

        filter.toggle(LogLevel::debug);
        // Showing debug again brings back the hidden entries from the log: 300 rows, from "d" at
        // the top to "x296" at row 299.
        QCOMPARE(model.rowCount(), 300);
        QCOMPARE(model.data(model.index(299), DebugLogListModel::LevelRole).toInt(), int(LogLevel::debug));
        QCOMPARE(model.shownNewestFirst().first().message, QStringLiteral("x296"));
        QCOMPARE(model.entryAt(0).message, QStringLiteral("d"));

        log.clear();
        QCOMPARE(model.rowCount(), 0);
        // After a clear with every level shown the model must start at row 0 again.
        logAt(LogLevel::info, QStringLiteral("neu"));
        QCOMPARE(rows(model), QStringList{"neu"});
    }

    void filterToggles() {
        DebugLogFilterNotifier filter;
        QVERIFY(filter.shows(LogLevel::debug) && filter.shows(LogLevel::info) &&
                filter.shows(LogLevel::warning) && filter.shows(LogLevel::error));
        filter.toggle(LogLevel::info);
        QVERIFY(!filter.shows(LogLevel::info));
        filter.toggle(LogLevel::info);
        QVERIFY(filter.shows(LogLevel::info));

        DebugConsoleVisibleNotifier visible;
        QVERIFY(!visible.state());
        visible.toggle();
        QVERIFY(visible.state());
    }
};

ORV_TEST_GUILESS_MAIN(TestDebugLog)

} // namespace tst_debug_log

#include "tst_debug_log.moc"
