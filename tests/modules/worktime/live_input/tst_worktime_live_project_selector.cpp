/*
 * Checks the selector for the live timer's project, both as a bare widget and inside its dialog.
 * masterData() supplies a fixed tree of projects, structures, segments and articles; pick()
 * chooses in a drop-down as a user does, and the tests then compare the chosen ids, the offered
 * lists and the state of the confirm button. The callback given in the parameters receives the
 * choice together with a function to call when the work is over, and the dialog stays open until
 * that function runs.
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
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_live_project_selector {
using Level = WorktimeProjectSelector::Level;

namespace {

// Pfarrei: one structure, one segment, two articles. Schule: no structure.
// Verein: one of each level. Bau: two structures. Friedhof: two structures
// like Bau; its first has two segments of two articles each.
WorktimeLiveProjectSelector::Params masterData() {
    // Records point upwards by id: a structure to its project, a segment to its structure, an
    // article to both structure and segment. Ids have one digit for projects, two for structures,
    // three for segments and four for articles, so an id taken from the wrong level cannot match
    // by chance.
    WorktimeLiveProjectSelector::Params p;
    p.projects = {{1, "Pfarrei"}, {2, "Schule"}, {3, "Verein"}, {4, "Bau"}, {5, "Friedhof"}};
    p.structures = {{10, "Seelsorge", 1}, {30, "Vorstand", 3}, {40, "Kirche", 4},
                    {41, "Pfarrhaus", 4}, {50, "Nord", 5},     {51, "Süd", 5}};
    // Structures 41 and 51 have no segment here; the row "a structure without segments" depends on
    // 41 staying empty.
    p.segments = {{100, "Gottesdienst", 10},
                  {300, "Sitzungen", 30},
                  {400, "Dach", 40},
                  {500, "Gräber", 50},
                  {501, "Wege", 50}};
    p.articles = {
        {1000, "Vorbereitung", 10, 100, "produktiv", ""}, {1001, "Durchführung", 10, 100, "produktiv", ""},
        {3000, "Protokoll", 30, 300, "produktiv", ""},    {4000, "Planung", 40, 400, "produktiv", ""},
        {5000, "Grabpflege", 50, 500, "produktiv", ""},   {5001, "Bepflanzung", 50, 500, "produktiv", ""},
        {5010, "Wegebau", 50, 501, "produktiv", ""},      {5011, "Winterdienst", 50, 501, "produktiv", ""}};
    return p;
}

// The name a record of the master data has on its level.
QString nameOf(Level level, int id) {
    // An unknown id gives an empty name. The name serves both to find the entry in pick() and as
    // the message when a pick fails.
    const WorktimeLiveProjectSelector::Params p = masterData();
    const auto find = [id](const auto& records) {
        for (const auto& r : records)
            if (r.id == id)
                return r.name;
        return QString();
    };
    switch (level) {
    case Level::project:
        return find(p.projects);
    case Level::structure:
        return find(p.structures);
    case Level::segment:
        return find(p.segments);
    case Level::article:
        return find(p.articles);
    }
    return QString();
}

// The records of a drop-down as "id name", and of a list the same way.
QStringList offeredIn(QComboBox* box) {
    // Joining id and name, as in "10 Seelsorge", lets one comparison catch a right name that
    // carries the wrong id.
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << QString::number(box->itemData(i).toInt()) + ' ' + box->itemText(i);
    return out;
}
template <class T> QStringList recordsOf(const QList<T>& records) {
    QStringList out;
    for (const T& r : records)
        out << QString::number(r.id) + ' ' + r.name;
    return out;
}

// The data rows hold plain ints, so a negative number stands for a level without a choice.
std::optional<int> idOrNone(int id) {
    return id < 0 ? std::nullopt : std::optional<int>(id);
}

// Picks the record in the level's drop-down as a user would: by the name
// shown. False when it is not offered.
bool pick(WorktimeLiveProjectSelector& s, Level level, int id) {
    QComboBox* box = s.fields()->box(level);
    const int index = box->findText(nameOf(level, id));
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    // setCurrentIndex() alone does not send activated, which QComboBox keeps for choices of the
    // user.
    emit box->activated(index);
    return true;
}

} // namespace

class TestWorktimeLiveProjectSelector : public QObject {
    Q_OBJECT

private slots:
    // A row starts from an initial choice, applies its picks in order and states what must then be
    // chosen and offered. A level with exactly one entry is filled without a pick, and the filling
    // goes on downwards until a level has no entry or several.
    void cascadeAndCompleteness_data() {
        QTest::addColumn<QList<int>>("initial"); // project, structure, segment, article; -1 none
        QTest::addColumn<QList<int>>("picks");   // level, id, level, id, ...
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QList<int>>("offered"); // entries of structure, segment, article
        QTest::addColumn<bool>("complete");

        const QList<int> none{-1, -1, -1, -1};
        QTest::newRow("nothing chosen") << none << QList<int>{} << none << QList<int>{0, 0, 0} << false;
        // Structure 10 and segment 100 are the only ones and fill themselves. Two articles remain,
        // so that level stays open and the choice is incomplete.
        QTest::newRow("one structure and segment, two articles")
            << none << QList<int>{Level::project, 1} << QList<int>{1, 10, 100, -1} << QList<int>{1, 1, 2}
            << false;
        QTest::newRow("then the article") << none << QList<int>{Level::project, 1, Level::article, 1001}
                                          << QList<int>{1, 10, 100, 1001} << QList<int>{1, 1, 2} << true;
        QTest::newRow("single entries down to the article")
            << none << QList<int>{Level::project, 3} << QList<int>{3, 30, 300, 3000} << QList<int>{1, 1, 1}
            << true;
        // Bau has two structures, so nothing fills itself and the old lower levels must be gone
        // rather than left pointing into Pfarrei.
        QTest::newRow("a new project clears the lower levels")
            << QList<int>{1, 10, 100, 1000} << QList<int>{Level::project, 4} << QList<int>{4, -1, -1, -1}
            << QList<int>{2, 0, 0} << false;
        // Structure 40 leads to its only segment 400, and this to its only article 4000.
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
        // Structure 30 belongs to project 3, not to 1. Four ids alone are therefore not enough for
        // completeness: each must also be offered under the level above.
        QTest::newRow("an initial structure of another project stays and is incomplete")
            << QList<int>{1, 30, 300, 3000} << QList<int>{} << QList<int>{1, 30, 300, 3000}
            << QList<int>{1, 1, 1} << false;
        // Bau and Friedhof both offer two structures. A drop-down refilled only when the number of
        // entries changes would still list Bau's, and the pick of "Nord" would fail.
        QTest::newRow("a project with as many structures as the one before")
            << none << QList<int>{Level::project, 4, Level::project, 5, Level::structure, 50}
            << QList<int>{5, 50, -1, -1} << QList<int>{2, 2, 0} << false;
        // The same check one level deeper: segments 500 and 501 have two articles each, and 5011
        // belongs to the second.
        QTest::newRow("a segment with as many articles as the one before")
            << none << QList<int>{Level::project, 5,   Level::structure, 50,  Level::segment, 500,
                                  Level::segment, 501, Level::article,   5011}
            << QList<int>{5, 50, 501, 5011} << QList<int>{2, 2, 2} << true;
        // Project 9 does not exist, so it offers no structures. The lists below still follow from
        // structure 10 and segment 100: one segment and two articles.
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
        // Reports back at once, since only the number of calls matters here.
        params.onSelected = [&](LiveProjectChoice, bool, std::function<void()> finished) {
            ++calls;
            finished();
        };
        WorktimeLiveProjectSelector s(params, {});
        // Picks come in pairs of level and id. They are made one after the other, because a pick
        // decides what the next drop-down offers.
        for (int i = 0; i + 1 < picks.size(); i += 2)
            QVERIFY2(pick(s, Level(picks[i]), picks[i + 1]),
                     qPrintable(nameOf(Level(picks[i]), picks[i + 1])));

        QCOMPARE(s.projectId(), idOrNone(chosen[0]));
        QCOMPARE(s.structureId(), idOrNone(chosen[1]));
        QCOMPARE(s.segmentId(), idOrNone(chosen[2]));
        QCOMPARE(s.articleId(), idOrNone(chosen[3]));
        QCOMPARE(int(s._structures().size()), offered[0]);
        QCOMPARE(int(s._segments().size()), offered[1]);
        QCOMPARE(int(s._articles().size()), offered[2]);
        // The drop-downs offer the derived lists, each name with its own id.
        QCOMPARE(offeredIn(s.fields()->box(Level::project)), recordsOf(masterData().projects));
        QCOMPARE(offeredIn(s.fields()->box(Level::structure)), recordsOf(s._structures()));
        QCOMPARE(offeredIn(s.fields()->box(Level::segment)), recordsOf(s._segments()));
        QCOMPARE(offeredIn(s.fields()->box(Level::article)), recordsOf(s._articles()));
        QCOMPARE(s._isComplete(), complete);
        QCOMPARE(s.confirmButton()->isEnabled(), complete);
        // Clicked in incomplete rows as well: a disabled button ignores the click, so the callback
        // must not have run.
        QTest::mouseClick(s.confirmButton(), Qt::LeftButton);
        QCOMPARE(calls, complete ? 1 : 0);
    }

    void confirmReadsByTimerAndClosesAfterTheCallback() {
        // Each round has a new host, so findChild() cannot come across the dialog of the round
        // before.
        for (const bool timer : {false, true}) {
            UiTestContext ui;
            QWidget host;
            host.resize(600, 500);
            host.show();
            WorktimeLiveProjectSelector::Params params = masterData();
            params.timerExists = timer;
            std::optional<LiveProjectChoice> got;
            std::optional<bool> gotTimer;
            // Kept instead of called, so that the test can look at the dialog between the
            // confirmation and the end of the switch.
            std::function<void()> pendingFinish;
            params.onSelected = [&](LiveProjectChoice c, bool t, std::function<void()> finished) {
                got = c;
                gotTimer = t;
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
            // One pick is enough, because Verein has a single entry on each lower level and is
            // complete at once.
            QVERIFY(pick(*s, Level::project, 3));
            QTest::mouseClick(s->confirmButton(), Qt::LeftButton);
            QCOMPARE(got, (LiveProjectChoice{3, 30, 300, 3000}));
            QCOMPARE(gotTimer, timer);
            // Open until the switch is over.
            QVERIFY(!dialog->isClosing());
            // Disabled while the switch is under way, so a second click cannot start it again.
            QVERIFY(!s->confirmButton()->isEnabled());
            pendingFinish();
            QVERIFY(dialog->isClosing());
        }
    }

    void cancelAndOutsideNeverCallBack() {
        UiTestContext ui;
        // Set before the dialog is built, whose labels must then be the French ones.
        ui.scopes.scope().read(appLocaleProvider).set(AppLanguage::fr);
        QWidget host;
        host.resize(600, 500);
        host.show();
        int calls = 0;
        WorktimeLiveProjectSelector::Params params = masterData();
        // The choice is complete from the start, so confirming would be possible. Zero calls at
        // the end then come from the way the dialog was left, not from a disabled button.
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
        // Waits until the first dialog is deleted. If it still hung on the host, the next
        // findChild() could return it instead of the new one.
        QTRY_VERIFY(!dialog);

        showWorktimeLiveProjectSelector(&host, params);
        dialog = host.findChild<AppDialog*>();
        QTRY_VERIFY(dialog->isVisible());
        // A point in the corner of the dialog widget, away from its content, which counts as a
        // click outside and closes it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(!dialog);
        QCOMPARE(calls, 0);
    }

    // The name is compared exactly: another case or a trailing blank makes it an ordinary project.
    // Only id 3 drops out, and the others keep their order.
    void personalIsNeverOffered() {
        const QList<ProjectModel> all{{1, "personal"}, {2, "Personal "}, {3, "Personal"}, {4, "Pfarrei"}};
        QStringList names;
        for (const ProjectModel& p : liveSelectableProjects(all))
            names << p.name;
        QCOMPARE(names, (QStringList{"personal", "Personal ", "Pfarrei"}));
    }
};

ORV_TEST_MAIN(TestWorktimeLiveProjectSelector)

} // namespace tst_worktime_live_project_selector

#include "tst_worktime_live_project_selector.moc"
