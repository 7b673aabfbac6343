/*
 * Puts entries in through the static logger and checks what the console panel makes of them: rows
 * in its list, the empty label, the copied text and the painted colours. Each test builds its own
 * Console, which takes the log, the level filter and the panel from one scope. Entries flow from
 * AppLogger to that scope's log, through the filter into the panel's model, and from there to the
 * list and the clipboard. Clicks on the level chips change the filter, so a test can read the
 * effect both in the filter's state and in the panel.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "core/diagnostic/debug_log_format.h"
#include "core/diagnostic/debug_log_model.h"
#include "core/diagnostic/debug_log_notifier.h"
#include "core/logging/app_logger.h"
#include "core/shell/debug_console/debug_console_panel.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shell_fixture.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_debug_console {

namespace {

// The console as the module frame shows it, with its scope's log.
struct Console {
    // Must stay the first member: the two references and the panel below are made from its scope
    // in declaration order. Destruction runs the other way round, so the panel is gone before the
    // scope it reads from.
    ShellWorld world;
    DebugLogNotifier& log = world.scope().read(debugLogProvider);
    DebugLogFilterNotifier& filter = world.scope().read(debugLogFilterProvider);
    DebugConsolePanel panel{world.scope()};

    // Wide enough for all chips and buttons to be clicked, and low enough that 300 entries need a
    // scroll bar. The tests compare rows against this height of 320.
    Console() {
        panel.resize(900, 320);
        panel.show();
    }

    // Finds the chip by its level and not by its place, so the tests don't depend on the order of
    // the chips. Returns null if no chip has the level; the callers use the result unchecked.
    LevelChip* chip(LogLevel level) const {
        for (LevelChip* c : panel.chips())
            if (c->level() == level)
                return c;
        return nullptr;
    }
};

// Goes through the static logger and not through Console::log, so the way from the logger into the
// scope's log is tested too. The fixed source is the one that the copied text is compared with.
void logAt(LogLevel level, const QString& message, LogData data = {}) {
    AppLogger::log(level, message, {.source = QStringLiteral("Konsole/test"), .data = std::move(data)});
}

} // namespace

class TestDebugConsole : public QObject {
    Q_OBJECT

private slots:
    void emptyAndFiltered() {
        Console c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.panel));
        QVERIFY(c.panel.emptyLabel()->isVisible());
        QCOMPARE(c.panel.emptyLabel()->text(), QStringLiteral("Keine Logs vorhanden."));
        QVERIFY(!c.panel.copyButton()->isEnabled());

        logAt(LogLevel::info, QStringLiteral("Starte"));
        logAt(LogLevel::warning, QStringLiteral("Vorsicht"));
        // Checked with no wait in between: the panel has to follow the log before the logging call
        // returns.
        QVERIFY(!c.panel.emptyLabel()->isVisible());
        QVERIFY(c.panel.listView()->isVisible());
        QVERIFY(c.panel.copyButton()->isEnabled());

        // Only Error left in the filter, and no error logged.
        for (LogLevel l : {LogLevel::debug, LogLevel::info, LogLevel::warning})
            QTest::mouseClick(c.chip(l), Qt::LeftButton);
        // The clicks toggle: debug, info and warning start switched on, so one click on each takes
        // it out and error remains.
        QCOMPARE(c.filter.state(), std::set<LogLevel>{LogLevel::error});
        QVERIFY(!c.chip(LogLevel::info)->isActive() && c.chip(LogLevel::error)->isActive());
        QVERIFY(c.panel.emptyLabel()->isVisible());
        QVERIFY(!c.panel.copyButton()->isEnabled());

        logAt(LogLevel::error, QStringLiteral("Kaputt"));
        // The log now holds three entries, but the model counts the ones the filter lets through:
        // 1, not 3.
        QCOMPARE(c.panel.model()->rowCount(), 1);
        QVERIFY(c.panel.copyButton()->isEnabled());

        // Clear empties the log and keeps the filter.
        QTest::mouseClick(c.panel.clearButton(), Qt::LeftButton);
        QVERIFY(c.log.state().isEmpty());
        QCOMPARE(c.filter.state(), std::set<LogLevel>{LogLevel::error});
        QVERIFY(c.panel.emptyLabel()->isVisible());
        QTest::mouseClick(c.chip(LogLevel::info), Qt::LeftButton);
        QVERIFY(c.filter.shows(LogLevel::info));
    }

    // Hides the middle one of three entries, so the copied text shows both the filtering and the
    // reversed order.
    void copyPutsTheShownEntriesNewestFirst() {
        Console c;
        logAt(LogLevel::info, QStringLiteral("eins"));
        logAt(LogLevel::debug, QStringLiteral("versteckt"));
        logAt(LogLevel::error, QStringLiteral("zwei"), {{QStringLiteral("tenantId"), 12}});
        QTest::mouseClick(c.chip(LogLevel::debug), Qt::LeftButton);
        // The clipboard outlives a single test, so it is emptied first; text left from before
        // can't pass for the result of the click.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(c.panel.copyButton(), Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        // A blank line separates entries, while a context line follows its head after a single
        // line break. Splitting at the blank line therefore keeps an entry and its tenantId
        // together.
        const QStringList parts = copied.split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 2);
        QVERIFY(
            parts[0].contains(QStringLiteral("[ERROR] [client] [Konsole/test] - zwei\n    tenantId: 12")));
        QVERIFY(parts[1].contains(QStringLiteral("[INFO] [client] [Konsole/test] - eins")));
        QVERIFY(!copied.contains(QStringLiteral("versteckt")));
    }

    void listIsBoundAndFollowsTheNewest() {
        Console c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.panel));
        // Odd numbers are info and even ones warning, both shown by the filter. One more than the
        // 300 kept entries are logged, so number 1 drops out and rows 0 to 299 hold numbers 2 to
        // 301.
        for (int i = 1; i <= 301; ++i)
            logAt(i % 2 ? LogLevel::info : LogLevel::warning, QStringLiteral("Nachricht %1").arg(i));
        QCOMPARE(c.panel.model()->rowCount(), 300);
        QCOMPARE(c.panel.model()->entryAt(0).message, QStringLiteral("Nachricht 2"));
        QCOMPARE(c.panel.model()->entryAt(299).message, QStringLiteral("Nachricht 301"));
        QScrollBar* bar = c.panel.listView()->verticalScrollBar();
        // The range of the bar comes with the layout, so this waits for it. Without this step the
        // next comparison could succeed at once as 0 against 0.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());

        // Scrolled up, the list stays where the user put it.
        bar->setValue(0);
        logAt(LogLevel::info, QStringLiteral("neu"));
        // Runs the pending layout now, so that a jump to the new entry would already have happened
        // when the position is checked.
        c.panel.listView()->doItemsLayout();
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->maximum() > 0);
    }

    void screenshot() {
        Console c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.panel));
        logAt(LogLevel::info, QStringLiteral("Starte queryFamily"),
              {{QStringLiteral("action"), QStringLiteral("MEM_QUERY_FAMILY")},
               {QStringLiteral("tenantId"), 12}});
        logAt(LogLevel::warning, QStringLiteral("Langsame Antwort"));
        logAt(LogLevel::error, QStringLiteral("Laden fehlgeschlagen"));
        QTRY_VERIFY(c.panel.listView()->isVisible());
        // Lays the rows out before the grab, so the row rectangles read later match what the image
        // shows.
        c.panel.listView()->doItemsLayout();
        const QImage image = c.panel.grab().toImage();
        keepScreenshot(image, QStringLiteral("debug-console.png"));

        QListView* list = c.panel.listView();
        // visualRect answers in the viewport's coordinates, but the image is of the whole panel,
        // so the corner is mapped across.
        const auto rowRect = [&](int row) {
            QRect r = list->visualRect(c.panel.model()->index(row));
            return QRect(list->viewport()->mapTo(&c.panel, r.topLeft()), r.size());
        };
        // Oldest at the top; each entry drawn in its level's colour, the
        // info entry with its two context lines below its head.
        const ColorScheme& s = BuildContextX::colors(&c.panel);
        const QRect info = rowRect(0);
        const QRect warning = rowRect(1);
        const QRect error = rowRect(2);
        QVERIFY(info.bottom() < warning.top() && warning.bottom() < error.top());
        // Head plus two context lines make three lines against the single line of the warning.
        QVERIFY(info.height() > 2 * warning.height());
        // Few entries sit at the bottom of the list, the newest last.
        QVERIFY(error.bottom() > c.panel.height() - 20);
        // With a panel 320 high, even the oldest of the three rows starts below y 160.
        QVERIFY(info.top() > c.panel.height() / 2);
        QVERIFY(hasColorIn(image, info, QColor::fromRgba(0xFF607D8B), 40));
        QVERIFY(hasColorIn(image, warning, QColor::fromRgba(0xFFFF9800), 40));
        QVERIFY(hasColorIn(image, error, toQColor(s.error), 40));
        QVERIFY(!hasColorIn(image, warning, toQColor(s.error), 10));
        // The source type in client green.
        QVERIFY(hasColorIn(image, warning, QColor::fromRgba(0xFF00C853), 40));

        // The chips: active ones underlined in their colour.
        LevelChip* err = c.chip(LogLevel::error);
        // The strip checked next is the chip's lowest 5 pixel rows, where the underline lies; the
        // chip's text can't satisfy the check from higher up.
        const QRect chip(err->mapTo(&c.panel, QPoint(0, 0)), err->size());
        QVERIFY(
            hasColorIn(image, chip.adjusted(0, chip.height() - 5, 0, 0), QColor::fromRgba(0xFFF44336), 10));
        QCOMPARE(c.panel.emptyLabel()->isVisible(), false);
    }
};

ORV_TEST_MAIN(TestDebugConsole)

} // namespace tst_debug_console

#include "tst_debug_console.moc"
