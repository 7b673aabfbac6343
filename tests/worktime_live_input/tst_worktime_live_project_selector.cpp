/*
 * Drives the live project selector through its four drop-downs, where a choice on one level
 * decides what the lower ones offer and a single entry is filled in by itself. The table test
 * builds the widget directly and compares chosen ids, offered lists and the confirm button after a
 * series of picks. The dialog tests open it over a host window and follow the callback: confirming
 * hands over the choice and a function that closes the dialog, while cancelling or clicking
 * outside hands over nothing. All of them work on the same small set of master data.
 */
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/widgets/elided_label.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/presentation/work_input/worktime_project_selector.h"
#include "modules/worktime/presentation/work_input_live/working_input_live_content.h"
#include "modules/worktime/presentation/work_input_live/worktime_live_project_selector.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/ui_test_context.h"

using namespace orv;
using Level = WorktimeProjectSelector::Level;

namespace {

// Pfarrei: one structure, one segment, two articles. Schule: no structure.
// Verein: one of each level. Bau: two structures.
WorktimeLiveProjectSelector::Params masterData() {
    // The ids carry the tree: a structure's last number is its project, a segment's is its
    // structure, and an article names its structure and then its segment. The expected counts in
    // the rows below depend on this shape, so an added entry can change several of them.
    WorktimeLiveProjectSelector::Params p;
    p.projects = {{1, "Pfarrei"}, {2, "Schule"}, {3, "Verein"}, {4, "Bau"}};
    p.structures = {{10, "Seelsorge", 1}, {30, "Vorstand", 3}, {40, "Kirche", 4}, {41, "Pfarrhaus", 4}};
    p.segments = {{100, "Gottesdienst", 10}, {300, "Sitzungen", 30}, {400, "Dach", 40}};
    p.articles = {{1000, "Vorbereitung", 10, 100, "produktiv", ""},
                  {1001, "Durchführung", 10, 100, "produktiv", ""},
                  {3000, "Protokoll", 30, 300, "produktiv", ""},
                  {4000, "Planung", 40, 400, "produktiv", ""}};
    return p;
}

std::optional<int> idOrNone(int id) {
    // The tables hold plain ints, so a negative number stands for no choice.
    return id < 0 ? std::nullopt : std::optional<int>(id);
}

// Picks the entry id in the level's drop-down as a user would.
void pick(WorktimeLiveProjectSelector& s, Level level, int id) {
    QComboBox* box = s.fields()->box(level);
    // The entries carry their ids as item data, so the lookup doesn't depend on order or label.
    const int index = box->findData(id);
    if (index < 0)
        qFatal("entry not offered");
    box->setCurrentIndex(index);
    // setCurrentIndex() doesn't emit activated(), which Qt keeps for choices made by the user, so
    // it is sent by hand.
    emit box->activated(index);
}

} // namespace

class TestWorktimeLiveProjectSelector : public QObject {
    Q_OBJECT

private slots:
    void cascadeAndCompleteness_data() {
        QTest::addColumn<QList<int>>("initial"); // project, structure, segment, article; -1 none
        QTest::addColumn<QList<int>>("picks");   // level, id, level, id, ...
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QList<int>>("offered"); // entries of structure, segment, article
        QTest::addColumn<bool>("complete");

        const QList<int> none{-1, -1, -1, -1};
        QTest::newRow("nothing chosen") << none << QList<int>{} << none << QList<int>{0, 0, 0} << false;
        // Project 1 has only structure 10, which has only segment 100, so both are filled in.
        // Articles 1000 and 1001 are two, so that level stays open and the choice incomplete.
        QTest::newRow("one structure and segment, two articles")
            << none << QList<int>{Level::project, 1} << QList<int>{1, 10, 100, -1} << QList<int>{1, 1, 2}
            << false;
        QTest::newRow("then the article") << none << QList<int>{Level::project, 1, Level::article, 1001}
                                          << QList<int>{1, 10, 100, 1001} << QList<int>{1, 1, 2} << true;
        QTest::newRow("single entries down to the article")
            << none << QList<int>{Level::project, 3} << QList<int>{3, 30, 300, 3000} << QList<int>{1, 1, 1}
            << true;
        // Nothing of the old choice survives: project 4 has two structures, so none is filled in,
        // and without a structure there are no segments or articles to offer.
        QTest::newRow("a new project clears the lower levels")
            << QList<int>{1, 10, 100, 1000} << QList<int>{Level::project, 4} << QList<int>{4, -1, -1, -1}
            << QList<int>{2, 0, 0} << false;
        QTest::newRow("a structure fills its single segment and article")
            << none << QList<int>{Level::project, 4, Level::structure, 40} << QList<int>{4, 40, 400, 4000}
            << QList<int>{2, 1, 1} << true;
        QTest::newRow("a structure without segments")
            << none << QList<int>{Level::project, 4, Level::structure, 41} << QList<int>{4, 41, -1, -1}
            << QList<int>{2, 0, 0} << false;
        QTest::newRow("a project without structures")
            << none << QList<int>{Level::project, 2} << QList<int>{2, -1, -1, -1} << QList<int>{0, 0, 0}
            << false;
        QTest::newRow("a complete initial choice")
            << QList<int>{1, 10, 100, 1000} << QList<int>{} << QList<int>{1, 10, 100, 1000}
            << QList<int>{1, 1, 2} << true;
        // Four ids are set, yet structure 30 belongs to project 3 and isn't among those of project
        // 1. Being complete therefore takes more than four ids. The lower lists still follow the
        // ids given: structure 30 offers segment 300, and that offers article 3000.
        QTest::newRow("an initial structure of another project stays and is incomplete")
            << QList<int>{1, 30, 300, 3000} << QList<int>{} << QList<int>{1, 30, 300, 3000}
            << QList<int>{1, 1, 1} << false;
        // Project 9 has no structures, hence 0, but the segments and articles still come from
        // structure 10 and segment 100.
        QTest::newRow("an initial project no longer offered")
            << QList<int>{9, 10, 100, 1000} << QList<int>{} << QList<int>{9, 10, 100, 1000}
            << QList<int>{0, 1, 2} << false;
    }

    void cascadeAndCompleteness() {
        QFETCH(QList<int>, initial);
        QFETCH(QList<int>, picks);
        QFETCH(QList<int>, chosen);
        QFETCH(QList<int>, offered);
        QFETCH(bool, complete);

        UiTestContext ui;
        WorktimeLiveProjectSelector::Params params = masterData();
        params.projectId = idOrNone(initial[0]);
        params.structureId = idOrNone(initial[1]);
        params.segmentId = idOrNone(initial[2]);
        params.articleId = idOrNone(initial[3]);
        int calls = 0;
        params.onSelected = [&](LiveProjectChoice, bool, std::function<void()> finished) {
            ++calls;
            finished();
        };
        WorktimeLiveProjectSelector s(params, {});
        // Picks go in pairs and in order, since an entry is only offered once the level above is
        // chosen. Level is stored as int in the table and cast back here.
        for (int i = 0; i + 1 < picks.size(); i += 2)
            pick(s, Level(picks[i]), picks[i + 1]);

        QCOMPARE(s.projectId(), idOrNone(chosen[0]));
        QCOMPARE(s.structureId(), idOrNone(chosen[1]));
        QCOMPARE(s.segmentId(), idOrNone(chosen[2]));
        QCOMPARE(s.articleId(), idOrNone(chosen[3]));
        QCOMPARE(int(s._structures().size()), offered[0]);
        QCOMPARE(int(s._segments().size()), offered[1]);
        QCOMPARE(int(s._articles().size()), offered[2]);
        // The drop-downs offer the derived lists.
        QCOMPARE(s.fields()->box(Level::project)->count(), 4);
        QCOMPARE(s.fields()->box(Level::structure)->count(), offered[0]);
        QCOMPARE(s.fields()->box(Level::article)->count(), offered[2]);
        QCOMPARE(s._isComplete(), complete);
        QCOMPARE(s.confirmButton()->isEnabled(), complete);
        QTest::mouseClick(s.confirmButton(), Qt::LeftButton);
        // The click is sent in every row; a disabled button ignores it, so an incomplete choice
        // must leave the count at 0.
        QCOMPARE(calls, complete ? 1 : 0);
    }

    void confirmReadsByTimerAndClosesAfterTheCallback() {
        for (const bool timer : {false, true}) {
            UiTestContext ui;
            QWidget host;
            host.resize(600, 500);
            host.show();
            WorktimeLiveProjectSelector::Params params = masterData();
            params.timerExists = timer;
            std::optional<LiveProjectChoice> got;
            std::optional<bool> gotTimer;
            std::function<void()> pendingFinish;
            params.onSelected = [&](LiveProjectChoice c, bool t, std::function<void()> finished) {
                got = c;
                gotTimer = t;
                // Kept instead of called, so that the state between the confirmation and the end
                // of the switch can be checked.
                pendingFinish = std::move(finished);
            };
            showWorktimeLiveProjectSelector(&host, params);
            auto* dialog = host.findChild<AppDialog*>();
            QVERIFY(dialog);
            QVERIFY(!dialog->titleLabel() || dialog->titleLabel()->text().isEmpty());
            auto* s = dialog->findChild<WorktimeLiveProjectSelector*>();
            QVERIFY(s);
            QCOMPARE(s->confirmButton()->text(),
                     timer ? QStringLiteral("Wechseln") : QStringLiteral("Auswählen"));
            QCOMPARE(s->cancelButton()->text(), QStringLiteral("Abbrechen"));
            // One pick is enough: project 3 has a single entry on each lower level, which
            // completes the choice.
            pick(*s, Level::project, 3);
            QTest::mouseClick(s->confirmButton(), Qt::LeftButton);
            // This also guards the later pendingFinish() call: if the callback never ran, got is
            // empty, the comparison fails and the test returns before an empty function is called.
            QCOMPARE(got, (LiveProjectChoice{3, 30, 300, 3000}));
            QCOMPARE(gotTimer, timer);
            // Open until the switch is over.
            QVERIFY(!dialog->isClosing());
            QVERIFY(!s->confirmButton()->isEnabled());
            pendingFinish();
            QVERIFY(dialog->isClosing());
        }
    }

    void cancelAndOutsideNeverCallBack() {
        UiTestContext ui;
        // Set before the dialog is opened, so its texts are built in French from the start.
        ui.scopes.scope().read(appLocaleProvider).set(AppLanguage::fr);
        QWidget host;
        host.resize(600, 500);
        host.show();
        int calls = 0;
        WorktimeLiveProjectSelector::Params params = masterData();
        // A complete choice makes the confirm button usable, so a count of 0 at the end comes from
        // the way of closing and not from a missing selection.
        params.projectId = 3;
        params.structureId = 30;
        params.segmentId = 300;
        params.articleId = 3000;
        params.onSelected = [&](LiveProjectChoice, bool, std::function<void()> finished) {
            ++calls;
            finished();
        };

        showWorktimeLiveProjectSelector(&host, params);
        QPointer<AppDialog> dialog = host.findChild<AppDialog*>();
        auto* s = dialog->findChild<WorktimeLiveProjectSelector*>();
        QCOMPARE(s->cancelButton()->text(), QStringLiteral("Annuler"));
        QCOMPARE(s->confirmButton()->text(), QStringLiteral("Sélectionner"));
        QVERIFY(s->confirmButton()->isEnabled());
        QTest::mouseClick(s->cancelButton(), Qt::LeftButton);
        QVERIFY(dialog->isClosing());
        // Closing and deletion are separate steps: isClosing() holds right after the click, while
        // the QPointer turns null only once the dialog is destroyed. Waiting also keeps the next
        // findChild() from returning this old dialog.
        QTRY_VERIFY(!dialog);

        showWorktimeLiveProjectSelector(&host, params);
        dialog = host.findChild<AppDialog*>();
        QTRY_VERIFY(dialog->isVisible());
        // The point is in the corner of the dialog widget itself, away from its content, and
        // counts as a click outside.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(!dialog);
        QCOMPARE(calls, 0);
    }

    void personalIsNeverOffered() {
        // Only the exact spelling "Personal" is dropped. Lower case and a trailing space make a
        // different name, and the rest keep their order.
        const QList<ProjectModel> all{{1, "personal"}, {2, "Personal "}, {3, "Personal"}, {4, "Pfarrei"}};
        QStringList names;
        for (const ProjectModel& p : liveSelectableProjects(all))
            names << p.name;
        QCOMPARE(names, (QStringList{"personal", "Personal ", "Pfarrei"}));
    }
};

QTEST_MAIN(TestWorktimeLiveProjectSelector)
#include "tst_worktime_live_project_selector.moc"
