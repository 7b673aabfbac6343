/*
 * Works the folder rights screen through mouse clicks on the shown widgets, with a scripted
 * gateway behind it, and compares ticks, button counts, questions, notices and the commands sent.
 * A test queues the answers of one load, opens either the bare content or the whole dialog and
 * clicks cells. Before it presses a save button it queues answers for the commands and for the
 * reload. The button's question has to be answered before the save starts. The tick rules and the
 * button layout are also tested without a server.
 */
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "core/components/widgets/failed_load_view.h"
#include "core/live/failed_load_retry.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/build_context.h"
#include "core/widgets/elided_label.h"
#include "modules/document/data/document_fixture.h"
#include "modules/document/presentation/rights_dialogs/folder_rights_content.h"
#include "modules/document/presentation/rights_dialogs/folder_rights_dialog.h"
#include "modules/document/presentation/rights_dialogs/folder_rights_grids.h"
#include "modules/document/services/rights/folder_rights_rules.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/failed_loads.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_folder_rights_dialog {
using communicator::ProtoCommand;
using communicator::ProtoQuery;
using document::ProtoFolderRoleRight;
using document::ProtoFolderUserRight;

namespace {

constexpr int kTenant = 1;
constexpr int kFolder = 30;
// The user the screen is opened for. serve() also makes this user the only administrator, which
// brings both the last-administrator rule and the question about one's own right into play.
constexpr int kMe = 1;

// Levels as the server numbers them: -1 none, 0 read, 1 write, 2 admin.
ProtoQuery userEnvelope(int user, int level) {
    // Level -1 is not sent as such: it becomes entry 0 with right 0. A reader also has right 0 but
    // a real entry, so user 5 at level 0 goes out with entry 105 and user 6 at level -1 with entry
    // 0.
    ProtoFolderUserRight row;
    row.set_ordner_right_id(level < 0 ? 0 : 100 + user);
    row.set_user_id(user);
    row.set_folder_id(kFolder);
    row.set_user_name("Person " + std::to_string(user));
    row.set_mandant("Kirchgemeinde Nord");
    row.set_right(std::max(level, 0));
    ProtoQuery envelope;
    *envelope.mutable_data() = wire::pack(row);
    return envelope;
}

// Follows the same convention as the users, with entries from 200 on: role 7 as writer gets entry
// 207 and role 8 without a right gets 0.
ProtoQuery roleEnvelope(int role, int level) {
    ProtoFolderRoleRight row;
    row.set_ordner_right_id(level < 0 ? 0 : 200 + role);
    row.set_profile_id(role);
    row.set_folder_id(kFolder);
    row.set_role_name("Rolle " + std::to_string(role));
    row.set_right(std::max(level, 0));
    ProtoQuery envelope;
    *envelope.mutable_data() = wire::pack(row);
    return envelope;
}

// Rows 0..3: me (admin), 3 (writer), 5 (reader), 6 (nothing); roles 7
// (writer) and 8 (nothing).
struct Screen : DocumentFixture {
    Screen() : DocumentFixture(false) {
        // Has to be set before a widget reads the scope. The factory captures this, so the screen
        // must stay where it was built.
        scope.overrideWith(documentRepositoryProvider, [this](AppScope&) {
            DocumentTransferConfig config;
            config.restBase = rest.baseUrl();
            config.track = QStringLiteral("dev");
            return std::make_unique<DocumentRepository>(client.gateway, http, config);
        });
        // "Erneut versuchen" of a failed load runs the loads of this scope.
        scope.overrideWith(failedLoadRetryProvider, [this](AppScope& s) {
            return std::make_unique<FailedLoadRetry>(s, client.gateway);
        });
        // The screenshot test measures the dialog panel against this size.
        window.resize(900, 700);
        // Dialogs open inside this window, which is what lets questions() find them among its
        // children.
        AppDialog::setDialogHost(&window);
    }

    // Answers one load of both streams. The order of the users fixes the row numbers the tests
    // click on.
    void serve() {
        gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS,
                          Reply::stream({userEnvelope(kMe, 2), userEnvelope(3, 1), userEnvelope(5, 0),
                                         userEnvelope(6, -1)}));
        gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS,
                          Reply::stream({roleEnvelope(7, 1), roleEnvelope(8, -1)}));
    }

    // Shows the content without a dialog around it. It gets its geometry by hand because the
    // window has no layout, and the window owns it.
    FolderRightsContent* openContent() {
        serve();
        content = new FolderRightsContent(scope, kFolder, {kMe, kTenant}, &window);
        content->setGeometry(0, 0, 880, 560);
        window.show();
        // Visible and filled are both needed, since a click is aimed at the place where a cell is
        // drawn.
        if (!QTest::qWaitFor([&] { return userGrid()->isVisible() && userGrid()->model()->rowCount() == 4; },
                             30000))
            qFatal("the rights never showed");
        return content;
    }

    // Opens the whole dialog with a context widget, by default the window. A test that wants to
    // end the dialog from outside passes a widget of its own and deletes it.
    AppDialog* openDialog(QWidget* context = nullptr) {
        serve();
        window.show();
        dialog = showFolderRightsDialog(context ? context : &window, scope, kFolder,
                                        QStringLiteral("Protokolle"), {kMe, kTenant});
        // The helpers below reach the grids and buttons through content, so it has to be set
        // before the wait that follows.
        content = dialog->findChild<FolderRightsContent*>();
        if (!QTest::qWaitFor([&] { return userGrid()->isVisible() && userGrid()->model()->rowCount() == 4; },
                             30000))
            qFatal("the rights never showed");
        return dialog;
    }

    // These accessors go through content, so they work only after openContent(), openDialog() or a
    // content set by the test.
    SuperDataGrid* userGrid() const { return content->tabs()->userTab()->grid(); }
    SuperDataGrid* roleGrid() const { return content->tabs()->roleTab()->grid(); }
    QPushButton* button(FolderRightsSaveKind kind) const { return content->buttonBar()->button(kind); }

    // Finds the column by its key instead of a number, so a test does not depend on the order of
    // the columns.
    static QModelIndex cell(SuperDataGrid* grid, int row, const QString& column) {
        return grid->model()->index(row, grid->gridModel()->columnIndex(column));
    }
    // Sends a mouse press and release to the centre of the cell, the way a user would. The grid
    // has to be the one on the visible tab.
    static void click(SuperDataGrid* grid, int row, const QString& column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(cell(grid, row, column)).center());
    }
    static bool ticked(SuperDataGrid* grid, int row, const QString& column) {
        return cell(grid, row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // The ticked boxes of a user row: read, write, admin.
    QList<bool> userBoxes(int row) const {
        return {ticked(userGrid(), row, FolderRightsCells::userRead),
                ticked(userGrid(), row, FolderRightsCells::userWrite),
                ticked(userGrid(), row, FolderRightsCells::userAdmin)};
    }
    // The row colour is read from the first column through the model, so it can be compared
    // without painting.
    static Argb background(SuperDataGrid* grid, int row) {
        return grid->model()->index(row, 0).data(SuperDataGridModel::BackgroundRole).value<Argb>();
    }

    // A dialog that is closing is still a child of the window for a while and must not count. The
    // rights dialog itself is left out too; with openContent() that pointer is null and every open
    // dialog counts as a question.
    QList<AppDialog*> questions() const {
        QList<AppDialog*> open;
        for (AppDialog* d : window.findChildren<AppDialog*>())
            if (d != dialog && !d->isClosing())
                open.append(d);
        return open;
    }
    // Answers the one open question with the button of that text.
    bool answer(const QString& text) {
        // Waits for exactly one question, as it may open a little after the click. False means
        // that none came or that it has no such button, so the callers wrap the call in QVERIFY.
        if (!QTest::qWaitFor([&] { return questions().size() == 1; }, 10000))
            return false;
        for (QAbstractButton* b : questions().first()->actions()) {
            if (b->text() == text) {
                b->click();
                return true;
            }
        }
        return false;
    }
    QStringList notices() {
        QStringList texts;
        for (const AppMessage& m : scope.read(appMessageBusProvider).state())
            texts.append(m.text);
        return texts;
    }
    // The row to refuse counts from 1, and 0 refuses none. Two user answers are queued, one for
    // each user row that the saving test changes; with 2, the first row is accepted and the second
    // refused.
    void acceptCommands(int refuseUserRow = 0) {
        ProtoCommand ok;
        ProtoFolderUserRight user;
        user.set_ordner_right_id(500);
        *ok.mutable_data() = wire::pack(user);
        for (int row = 1; row <= 2; ++row)
            gateway.replyOnce(communicator::DOC_COMMAND_FOLDER_USER_RIGHT,
                              row == refuseUserRow
                                  ? Reply::errorEnvelope(communicator::VALIDATION_FAILED, "nein")
                                  : Reply::answer(ok));
        ProtoCommand role;
        ProtoFolderRoleRight roleRow;
        roleRow.set_ordner_right_id(600);
        *role.mutable_data() = wire::pack(roleRow);
        gateway.reply(communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT, Reply::answer(role));
    }
    // A standing answer, so it can be set for a save that does not propagate as well; it is then
    // simply not used.
    void propagateTo(int children, bool fails) {
        document::ProtoPropagateRightsResult reached;
        reached.set_affectedchildren(children);
        ProtoCommand answer;
        *answer.mutable_data() = wire::pack(reached);
        gateway.reply(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT,
                      fails ? Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "down")
                            : Reply::answer(answer));
    }

    // The order matters: members are destroyed from the last to the first, so the window goes with
    // its widgets before the scope they use, and the user interface context goes after both.
    UiTestContext ui;
    AppScope scope;
    QWidget window;
    // Neither pointer owns its widget. Both belong to the widget tree and become invalid once the
    // widget is deleted.
    FolderRightsContent* content = nullptr;
    AppDialog* dialog = nullptr;
};

// Turns the three flags into a test level, one above the number used on the wire: 0 none, 1 read,
// 2 write, 3 admin. A higher flag without the ones below it adds 10, so write without read gives
// 12 and matches no expected level.
int levelOf(const DocumentFolderUserRights& u) {
    if (u.folderRightsAdmin)
        return 3 + (!u.folderRightsWrite || !u.folderRightsRead) * 10; // 13+: not nested
    if (u.folderRightsWrite)
        return 2 + !u.folderRightsRead * 10;
    return u.folderRightsRead ? 1 : 0;
}

// The reverse of levelOf for 0 to 3. Each flag is set from its own level upwards, so the row is
// nested by construction: 2 gives read and write but not admin.
DocumentFolderUserRights userAt(int level) {
    return DocumentFolderUserRights{}.copyWith(level >= 1, level >= 2, level >= 3);
}

} // namespace

// Most button, question and notice texts are compared word for word in German, so a change of
// wording has to be made here too.
class FolderRightsDialogTest : public QObject {
    Q_OBJECT

private slots:
    // A failed load says the dialog's sentence and why in place of the
    // grids; "Erneut versuchen" loads them again.
    void aFailedLoadSaysWhyAndLoadsAgain_data() {
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QString>("text");
        // A refusal sent by the server brings its own message, which appears under the sentence of
        // the dialog.
        QTest::newRow("the server's refusal")
            << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Zugriff")
            << QStringLiteral("Die Ordnerrechte konnten nicht geladen werden.\nKein Zugriff");
        // A transport failure shows a fixed sentence in the second line; the text of the status,
        // here "Connection refused", is not shown.
        QTest::newRow("server out of reach")
            << Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused")
            << QStringLiteral(
                   "Die Ordnerrechte konnten nicht geladen werden.\nDer Server ist nicht erreichbar.");
    }
    void aFailedLoadSaysWhyAndLoadsAgain() {
        QFETCH(Reply, answer);
        QFETCH(QString, text);
        Screen s;
        // Standing, under the scripted answers of serve(): a lost answer is
        // asked for once more.
        s.gateway.reply(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS, answer);
        s.gateway.reply(communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS, answer);
        // Built by hand because openContent() queues good answers and waits for four rows, which
        // would not come here.
        s.content = new FolderRightsContent(s.scope, kFolder, {kMe, kTenant}, &s.window);
        s.content->setGeometry(0, 0, 880, 560);
        s.window.show();
        // The failure view may be deleted when the retry succeeds, and a QPointer turns null in
        // that case instead of dangling.
        QPointer<FailedLoadView> failure;
        QTRY_VERIFY_WITH_TIMEOUT((failure = shownFailure(s.content)), 30000);
        QCOMPARE(failure->text(), text);
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        QVERIFY(!s.userGrid()->isVisible());

        // These single answers are taken before the standing failures, so the retry gets rows
        // while the failures stay in place underneath.
        s.serve();
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(s.userGrid()->isVisible() && s.userGrid()->model()->rowCount() == 4, 30000);
        QVERIFY(!shownFailure(s.content));
    }

    // Levels: 0 none, 1 read, 2 write, 3 admin (roles up to 2).
    void tickRules_data() {
        QTest::addColumn<bool>("role");
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("after");
        const QString read = FolderRightsCells::userRead, write = FolderRightsCells::userWrite,
                      admin = FolderRightsCells::userAdmin;
        // Unticking a box below the highest level brings the row down to that box, which stays
        // ticked. Unticking the highest one goes one level down. So admin without read ends at 1
        // and admin without write at 2, while a plain reader without read ends at 0.
        QTest::newRow("admin: untick read") << false << 3 << read << false << 1;
        QTest::newRow("admin: untick write") << false << 3 << write << false << 1 + 1;
        QTest::newRow("admin: untick admin") << false << 3 << admin << false << 2;
        QTest::newRow("write: untick read") << false << 2 << read << false << 1;
        QTest::newRow("write: untick write") << false << 2 << write << false << 1;
        QTest::newRow("read: untick read") << false << 1 << read << false << 0;
        // Ticking a box brings in the levels below it, so admin on an empty row gives 3. Ticking
        // one that is already covered changes nothing: a writer who gets read stays at 2.
        QTest::newRow("none: tick admin") << false << 0 << admin << true << 3;
        QTest::newRow("read: tick admin") << false << 1 << admin << true << 3;
        QTest::newRow("none: tick write") << false << 0 << write << true << 2;
        QTest::newRow("none: tick read") << false << 0 << read << true << 1;
        QTest::newRow("write: tick read") << false << 2 << read << true << 2;
        // A column that is not a right leaves the row as it is, and so does a user column applied
        // to a role further down.
        QTest::newRow("admin: name column") << false << 3 << FolderRightsCells::userName << false << 3;
        QTest::newRow("role write: untick read") << true << 2 << FolderRightsCells::roleRead << false << 1;
        QTest::newRow("role write: untick write") << true << 2 << FolderRightsCells::roleWrite << false << 1;
        QTest::newRow("role read: untick read") << true << 1 << FolderRightsCells::roleRead << false << 0;
        QTest::newRow("role none: tick write") << true << 0 << FolderRightsCells::roleWrite << true << 2;
        QTest::newRow("role none: tick read") << true << 0 << FolderRightsCells::roleRead << true << 1;
        QTest::newRow("role: user column") << true << 2 << FolderRightsCells::userAdmin << true << 2;
    }
    void tickRules() {
        QFETCH(bool, role);
        QFETCH(int, before);
        QFETCH(QString, column);
        QFETCH(bool, tick);
        QFETCH(int, after);
        if (role) {
            // Roles stop at write, so their levels run from 0 to 2 and both flags are compared one
            // by one.
            const DocumentFolderRoleRights row =
                DocumentFolderRoleRights{}.copyWith(before >= 1, before >= 2);
            const DocumentFolderRoleRights changed = applyRule(row, column, tick);
            QCOMPARE(QList<bool>({changed.folderRightsRead, changed.folderRightsWrite}),
                     QList<bool>({after >= 1, after >= 2}));
        } else {
            // Comparing through levelOf also catches a rule that leaves a gap between the flags,
            // since such a row comes out above 10.
            QCOMPARE(levelOf(applyUserRule(userAt(before), column, tick)), after);
        }
    }

    // Clicks on the grid: the rules, the last administrator, one's own
    // administrator right, and the buttons counting the changed rows.
    void userChanges() {
        Screen s;
        s.openContent();
        QCOMPARE(s.button(FolderRightsSaveKind::folderOnly)->text(), QStringLiteral("Speichern (0)"));
        QCOMPARE(s.button(FolderRightsSaveKind::propagateChanges)->text(), QStringLiteral("Weitergeben (0)"));
        // Saving and passing on changes need a changed row. Overwriting works without one, because
        // it hands on the rights as they stand.
        QVERIFY(!s.button(FolderRightsSaveKind::folderOnly)->isEnabled());
        QVERIFY(!s.button(FolderRightsSaveKind::propagateChanges)->isEnabled());
        QVERIFY(s.button(FolderRightsSaveKind::overwriteAll)->isEnabled());
        // Taken before the first edit, to show later that the colour of the changed row really is
        // a different one.
        const Argb plain = s.background(s.userGrid(), 1);

        // The only administrator keeps the right.
        Screen::click(s.userGrid(), 0, FolderRightsCells::userAdmin);
        QTRY_VERIFY(
            s.notices().contains(QStringLiteral("Mindestens eine Person muss Adminrechte behalten.")));
        QCOMPARE(s.userBoxes(0), (QList<bool>{true, true, true}));

        // The writer: unticking read leaves read only; the row counts and
        // stands out.
        Screen::click(s.userGrid(), 1, FolderRightsCells::userRead);
        QCOMPARE(s.userBoxes(1), (QList<bool>{true, false, false}));
        QCOMPARE(s.button(FolderRightsSaveKind::folderOnly)->text(), QStringLiteral("Speichern (1)"));
        QVERIFY(s.button(FolderRightsSaveKind::folderOnly)->isEnabled());
        QVERIFY(s.button(FolderRightsSaveKind::propagateChanges)->isEnabled());
        // The theme colour is taken from the grid itself and thinned to 0.35, the same value the
        // model is expected to deliver for a changed row.
        const Argb changed = argbWithOpacity(BuildContextX::colors(s.userGrid()).tertiaryContainer, 0.35);
        QCOMPARE(s.background(s.userGrid(), 1), changed);
        QVERIFY(plain != changed);

        // A second administrator; then my own right goes only when I agree.
        Screen::click(s.userGrid(), 1, FolderRightsCells::userAdmin);
        // The row was down to read, and ticking admin brings write back with it. There are two
        // administrators now, so the next click on my own row is no longer stopped by the
        // last-administrator rule.
        QCOMPARE(s.userBoxes(1), (QList<bool>{true, true, true}));
        Screen::click(s.userGrid(), 0, FolderRightsCells::userAdmin);
        QTRY_COMPARE(s.questions().size(), 1);
        QCOMPARE(s.questions().first()->titleLabel()->text(),
                 QStringLiteral("Eigene Adminrechte entfernen?"));
        QVERIFY(s.answer(QStringLiteral("Abbrechen")));
        QTRY_COMPARE(s.questions().size(), 0);
        // After "Abbrechen" the row has to look as it did before the click, with no change left
        // behind.
        QCOMPARE(s.userBoxes(0), (QList<bool>{true, true, true}));
        Screen::click(s.userGrid(), 0, FolderRightsCells::userAdmin);
        QVERIFY(s.answer(QStringLiteral("Weiter")));
        // The edit happens only after the answer has been processed, so the boxes are waited for
        // instead of read at once.
        QTRY_COMPARE(s.userBoxes(0), (QList<bool>{true, true, false}));
        // Row 1 went from writer to administrator and row 0 gave up admin, so two rows differ from
        // what was loaded.
        QCOMPARE(s.button(FolderRightsSaveKind::propagateChanges)->text(), QStringLiteral("Weitergeben (2)"));

        // Roles: unticking read on a writer leaves read.
        s.content->tabs()->setCurrentIndex(1);
        // The cells of the hidden tab cannot be clicked, so the role grid has to be visible first.
        QTRY_VERIFY(s.roleGrid()->isVisible());
        Screen::click(s.roleGrid(), 0, FolderRightsCells::roleRead);
        QVERIFY(Screen::ticked(s.roleGrid(), 0, FolderRightsCells::roleRead));
        QVERIFY(!Screen::ticked(s.roleGrid(), 0, FolderRightsCells::roleWrite));
        // The count runs over both tabs: two users and one role.
        QCOMPARE(s.button(FolderRightsSaveKind::folderOnly)->text(), QStringLiteral("Speichern (3)"));
    }

    // The kind travels as an int and is cast back in the test. Each row combines one button with
    // at most one failure and names the notice that has to appear.
    void saving_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("refuseUserRow");
        QTest::addColumn<bool>("propagationFails");
        QTest::addColumn<bool>("reloadFails");
        QTest::addColumn<QString>("notice");
        const int save = int(FolderRightsSaveKind::folderOnly),
                  propagate = int(FolderRightsSaveKind::propagateChanges),
                  overwrite = int(FolderRightsSaveKind::overwriteAll);
        QTest::newRow("save") << save << 0 << false << false
                              << QStringLiteral("Berechtigungen für diesen Ordner gespeichert.");
        // The 4 comes from the scripted propagation answer, not from the number of rows changed.
        QTest::newRow("propagate") << propagate << 0 << false << false
                                   << QStringLiteral(
                                          "Berechtigungen gespeichert und in 4 Unterordnern weitergegeben.");
        QTest::newRow("overwrite") << overwrite << 0 << false << false
                                   << QStringLiteral(
                                          "Berechtigungen gespeichert und in 4 Unterordnern weitergegeben.");
        // The first user row is stored and the second refused, so the notice speaks of a part that
        // was saved and of the state read back from the server.
        QTest::newRow("second row refused")
            << save << 2 << false << false
            << QStringLiteral(
                   "Ein Teil der Berechtigungen wurde gespeichert. Der aktuelle Serverstand wurde neu "
                   "geladen.");
        QTest::newRow("propagation fails")
            << propagate << 0 << true << false
            << QStringLiteral("Die Ordnerberechtigungen wurden gespeichert, konnten "
                              "aber nicht auf alle Unterordner weitergegeben werden.");
        // The save itself counts as done, and the failed reload is added as a second sentence
        // instead of replacing the first.
        QTest::newRow("reload fails")
            << save << 0 << false << true
            << QStringLiteral("Berechtigungen für diesen Ordner gespeichert. Der aktuelle "
                              "Serverstand konnte nicht neu geladen werden.");
    }
    // Each button asks, then writes the changed rows and, for the first
    // two, propagates; the outcome shows as a notice.
    void saving() {
        QFETCH(int, kind);
        QFETCH(int, refuseUserRow);
        QFETCH(bool, propagationFails);
        QFETCH(bool, reloadFails);
        QFETCH(QString, notice);
        Screen s;
        s.openContent();
        Screen::click(s.userGrid(), 2, FolderRightsCells::userRead);  // reader loses read
        Screen::click(s.userGrid(), 3, FolderRightsCells::userWrite); // nobody becomes writer
        // Row 2 is user 5 and row 3 is user 6. These two changes are what the command counts and
        // the id lists further down rest on.
        QCOMPARE(s.button(FolderRightsSaveKind::folderOnly)->text(), QStringLiteral("Speichern (2)"));
        s.acceptCommands(refuseUserRow);
        s.propagateTo(4, propagationFails);
        // The reload after the save needs its own answers, and they are queued before the click
        // because the save runs through to the reload without stopping.
        if (reloadFails)
            s.gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS,
                                Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "down"));
        else
            s.serve();

        s.button(FolderRightsSaveKind(kind))->click();
        // The click alone sends nothing; the question has to be open before it can be checked and
        // answered.
        QTRY_COMPARE(s.questions().size(), 1);
        QCOMPARE(s.questions().first()->titleLabel()->text(),
                 FolderRightsTexts::confirmTitle(AppLocalizations::german(), FolderRightsSaveKind(kind)));
        QVERIFY(s.answer(QStringLiteral("Speichern")));
        // Waiting for the notice also waits for the end of the save, so the requests counted below
        // are complete.
        QTRY_COMPARE_WITH_TIMEOUT(s.notices().size(), 1, 30000);
        QCOMPARE(s.notices().first(), notice);
        const AppMessage message = s.scope.read(appMessageBusProvider).state().first();
        // Failures and successes alike show for six seconds and go by themselves.
        QVERIFY(!message.persistent);
        QCOMPARE(message.duration, std::chrono::milliseconds(6000));

        const auto sent = s.requestsOf(communicator::DOC_COMMAND_FOLDER_USER_RIGHT);
        // A save stops at the row that is refused, so the number of commands equals the position
        // of that row. Without a refusal both rows go out.
        QCOMPARE(int(sent.size()), refuseUserRow ? refuseUserRow : 2);
        const auto propagations = s.requestsOf(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT);
        const bool propagates = kind != int(FolderRightsSaveKind::folderOnly);
        QCOMPARE(int(propagations.size()), propagates ? 1 : 0);
        if (propagates) {
            document::ProtoPropagateRightsRequest request;
            propagations.front().command->data().UnpackTo(&request);
            // The two propagating buttons send the same request with the same ids and differ in
            // this flag.
            QCOMPARE(request.overwriteall(), kind == int(FolderRightsSaveKind::overwriteAll));
            QCOMPARE(QList<int>(request.user_ids().begin(), request.user_ids().end()), (QList<int>{5, 6}));
        }
    }

    // While a save is held: boxes and buttons rest and the dialog stays;
    // another save asks nothing of the server and says "In Arbeit". With
    // changes, closing asks once and "Verwerfen" closes.
    void heldSaveAndLeaving() {
        Screen s;
        s.openDialog();
        QSignalSpy finished(s.dialog, &AppDialog::finished);
        Screen::click(s.userGrid(), 2, FolderRightsCells::userRead);
        // The held answer keeps the save running until releaseHeld(), which gives the test time to
        // look at the locked screen.
        s.gateway.replyOnce(communicator::DOC_COMMAND_FOLDER_USER_RIGHT,
                            Reply::answer(ProtoCommand()).held());
        s.serve();

        // A question open before the save started is answered while it runs.
        s.button(FolderRightsSaveKind::overwriteAll)->click();
        QTRY_COMPARE(s.questions().size(), 1);
        QPointer<AppDialog> overwriteQuestion = s.questions().first();
        FolderRightsActions& actions =
            s.scope.read(folderRightsActionsProvider, FolderRightsKey{kFolder, kTenant});
        // Started on the actions directly, because the open question stands in front of the
        // buttons. Both use the same key, so the screen sees this save as its own.
        actions.saveCurrentFolder(&s.window, [](FolderRightsApplyResult) {});
        // The command must have reached the gateway before the locked state is checked, otherwise
        // the save might not have begun.
        QVERIFY(s.gateway.waitForHeld(1));
        QVERIFY(!s.button(FolderRightsSaveKind::overwriteAll)->isEnabled());
        QVERIFY(!s.button(FolderRightsSaveKind::folderOnly)->isEnabled());
        QVERIFY(!s.userGrid()->options().editableTickBoxes);
        // The question was opened before the lock, so its own button still works. Confirming it
        // now has to end in a notice and not in a second save.
        for (QAbstractButton* b : overwriteQuestion->actions())
            if (b->text() == QStringLiteral("Speichern"))
                b->click();
        QTRY_VERIFY(s.notices().contains(QStringLiteral("In Arbeit")));

        // Clicks on boxes change nothing; closing is refused without a word.
        Screen::click(s.userGrid(), 3, FolderRightsCells::userRead);
        QVERIFY(!Screen::ticked(s.userGrid(), 3, FolderRightsCells::userRead));
        // Three ways to leave are tried in a row: Escape, a click beside the panel and the close
        // button.
        QTest::keyClick(s.dialog, Qt::Key_Escape);
        QTest::mouseClick(s.dialog, Qt::LeftButton, {}, QPoint(2, 2)); // beside the dialog
        s.dialog->findChild<QToolButton*>(QStringLiteral("folder-rights-close"))->click();
        // Lets pending events run, so that a question opened by one of the attempts would be there
        // to be found.
        QCoreApplication::processEvents();
        QVERIFY(s.questions().isEmpty());
        QVERIFY(s.dialog->isVisible());

        // The save that ran reads the rows back clean.
        s.gateway.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(s.button(FolderRightsSaveKind::overwriteAll)->isEnabled(), 30000);
        QCOMPARE(s.button(FolderRightsSaveKind::folderOnly)->text(), QStringLiteral("Speichern (0)"));
        // One command in total, and no propagation: the confirmed overwrite was dropped, not put
        // off until the running save had ended.
        QCOMPARE(s.requestsOf(communicator::DOC_COMMAND_FOLDER_USER_RIGHT).size(), size_t(1));
        QVERIFY(s.requestsOf(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT).empty());

        // A new change: the first close attempt asks, the second does not.
        Screen::click(s.userGrid(), 3, FolderRightsCells::userRead);
        // Without a new change the dialog would close at once and there would be no question to
        // test.
        QTRY_VERIFY(Screen::ticked(s.userGrid(), 3, FolderRightsCells::userRead));
        QToolButton* close = s.dialog->findChild<QToolButton*>(QStringLiteral("folder-rights-close"));
        close->click();
        QTRY_COMPARE(s.questions().size(), 1);
        QCOMPARE(s.questions().first()->titleLabel()->text(),
                 QStringLiteral("Ungespeicherte Änderungen verwerfen?"));
        close->click();
        QCoreApplication::processEvents();
        QCOMPARE(s.questions().size(), 1);
        // The dialog may not finish while its question is open, however often the close button is
        // pressed.
        QCOMPARE(finished.size(), 0);
        QVERIFY(s.answer(QStringLiteral("Verwerfen")));
        QTRY_COMPARE(finished.size(), 1);
    }

    // The window goes while a save is held: the late answers find nothing.
    void closingDuringHeldSave() {
        auto s = std::make_unique<Screen>();
        // A widget of its own as context, so that it can be deleted while the window and the
        // screen live on.
        auto* context = new QWidget(&s->window);
        s->openDialog(context);
        Screen::click(s->userGrid(), 2, FolderRightsCells::userRead);
        s->gateway.replyOnce(communicator::DOC_COMMAND_FOLDER_USER_RIGHT,
                             Reply::answer(ProtoCommand()).held());
        // The reload has its answers ready, so a save that carries on after the dialog has gone
        // still finds a server that replies.
        s->serve();
        s->button(FolderRightsSaveKind::folderOnly)->click();
        QVERIFY(s->answer(QStringLiteral("Speichern")));
        // The save has to be under way at the gateway before the context is deleted, or there
        // would be no late answer.
        QVERIFY(s->gateway.waitForHeld(1));
        QPointer<AppDialog> dialog = s->dialog;
        delete context;
        // The dialog goes together with its context, though not necessarily at once. From here on
        // the pointers to dialog and content in the screen must not be used.
        QTRY_VERIFY(!dialog);
        s->gateway.releaseHeld();
        // Waits until no call is open any more, so the released answer and what follows from it
        // have all been handled before the notices are counted.
        QVERIFY(TestGateway::settle([&] { return s->client.gateway.callsInFlight(); }));
        QCOMPARE(s->notices().size(), 0);
    }

    // Checks the width at which the buttons change from one line to a column: 650 still fits side
    // by side, 649 does not.
    void buttonLayout() {
        // There is no Screen here to bring the user interface context, so the test makes its own
        // before the first widget.
        UiTestContext ui;
        FolderRightsButtonBar bar;
        bar.resize(650, 200);
        bar.show();
        QTRY_COMPARE(bar.button(FolderRightsSaveKind::overwriteAll)->y(),
                     bar.button(FolderRightsSaveKind::folderOnly)->y());
        QVERIFY(bar.button(FolderRightsSaveKind::overwriteAll)->x() <
                bar.button(FolderRightsSaveKind::propagateChanges)->x());
        bar.resize(649, 200);
        // Moving the buttons may take a pass through the event loop, so the first comparison waits
        // and the others follow directly.
        QTRY_VERIFY(bar.button(FolderRightsSaveKind::overwriteAll)->y() <
                    bar.button(FolderRightsSaveKind::propagateChanges)->y());
        QVERIFY(bar.button(FolderRightsSaveKind::propagateChanges)->y() <
                bar.button(FolderRightsSaveKind::folderOnly)->y());
        // In the column a button fills the whole width of the bar.
        QCOMPARE(bar.button(FolderRightsSaveKind::folderOnly)->width(), 649);
    }

    // The dialog as a user sees it: the title, both tabs, a changed row in
    // its colour and the three buttons.
    void screenshot() {
        Screen s;
        s.openDialog();
        // One changed row gives the picture both colours to compare, the one of an edited row and
        // the plain one of its neighbour.
        Screen::click(s.userGrid(), 1, FolderRightsCells::userRead);
        QTRY_COMPARE(s.button(FolderRightsSaveKind::folderOnly)->text(), QStringLiteral("Speichern (1)"));
        // Every button whole within the bar, once the bar has laid them out again.
        QTRY_VERIFY(
            s.content->buttonBar()->rect().contains(s.button(FolderRightsSaveKind::folderOnly)->geometry()));
        // The button must be at least as wide as its text asks for, otherwise the caption with its
        // count would be cut.
        QVERIFY(s.button(FolderRightsSaveKind::folderOnly)->width() >=
                s.button(FolderRightsSaveKind::folderOnly)->sizeHint().width());
        const QImage image = s.window.grab().toImage();
        keepScreenshot(image, QStringLiteral("folder_rights_dialog.png"));
        QCOMPARE(s.content->tabs()->tabText(0), QStringLiteral("Benutzer"));
        QCOMPARE(s.content->tabs()->tabText(1), QStringLiteral("Rollen"));
        const QRect row =
            s.userGrid()->visualRect(Screen::cell(s.userGrid(), 1, FolderRightsCells::userName));
        // The rectangle of the cell is relative to the viewport of the grid while the picture
        // shows the whole window, so the corner is mapped before a pixel is read.
        const QPoint topLeft = s.userGrid()->viewport()->mapTo(&s.window, row.topLeft());
        // Beside the name, the changed row and the next one differ.
        const QPoint inRow = topLeft + QPoint(row.width() - 3, row.height() / 2);
        // The point lies near the right edge of the name cell, away from the text, and one row
        // height further down is the same spot in the next row, which was not edited.
        QVERIFY(image.pixelColor(inRow) != image.pixelColor(inRow + QPoint(0, row.height())));
        for (FolderRightsSaveKind kind :
             {FolderRightsSaveKind::overwriteAll, FolderRightsSaveKind::propagateChanges,
              FolderRightsSaveKind::folderOnly})
            QVERIFY(s.button(kind)->isVisible());
        // The panel has to fit into the window of 900 by 700 that the screen sets up.
        QVERIFY(s.dialog->panel()->geometry().width() <= 900);
        QVERIFY(s.dialog->panel()->geometry().height() <= 700);
    }
};

ORV_TEST_MAIN(FolderRightsDialogTest)

} // namespace tst_folder_rights_dialog

#include "tst_folder_rights_dialog.moc"
