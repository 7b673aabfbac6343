/*
 * Drives the dialog that shares a template with other root folders, using the sample back end and
 * real widgets. A test builds its own ShareScreen, replaces back-end answers where it needs to,
 * opens the dialog, then clicks and compares the widgets with the save requests the gateway
 * received. Loading, saving and closing finish through the event loop, so the tests wait for them
 * with the QTRY macros before checking what follows. Replaced answers have to be in place before
 * the request they are meant for is sent.
 */
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/list_tile_row.h"
#include "modules/document/presentation/template_dialogs/template_share_dialog.h"
#include "support/test_main.h"
#include "template_dialog_screen.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_template_share_dialog {
using document::ProtoSetTemplateRootFolderLinksRequest;
using document::ProtoTemplateRootFolderLinkOption;

namespace {

constexpr int kTenant = TemplatesFixture::kTenant;
// Used both to replace the answer to a save and to find the saves that were sent, so the two
// cannot drift apart.
constexpr int kSave = communicator::DOC_COMMAND_SET_TEMPLATE_ROOT_FOLDER_LINKS;

// One streamed item describes one root folder; the tests wrap it with streamItem to stand in for
// the server's list.
ProtoTemplateRootFolderLinkOption linkOption(int id, const std::string& name, bool linked) {
    ProtoTemplateRootFolderLinkOption o;
    o.set_root_folder_id(id);
    o.set_root_folder_name(name);
    o.set_linked(linked);
    return o;
}

// The links dialog of the sample's source template, whose copy the sample
// shows in one other root folder.
struct ShareScreen : TemplateDialogScreen {
    // Both pointers turn null when their widget is destroyed, which is how the tests see that a
    // closed dialog is really gone.
    QPointer<AppDialog> dialog;
    QPointer<TemplateShareContent> content;
    bool closed = false;

    // Returns while the list may still be loading. The callback writes to this object, so the
    // screen has to outlive the dialog.
    void open() {
        DocumentModel document;
        document.id = templateId;
        document.name = QStringLiteral("Briefvorlage");
        dialog = TemplateShareDialog::show(w.page, *scope, {templateRoot, kTenant}, document,
                                           [this](Unit) { closed = true; });
        content = dialog->findChild<TemplateShareContent*>();
        QVERIFY(content);
    }
    // Waits for the first list to fill the selection, since rows and ticks mean nothing before
    // that. A list with no folder to offer counts as well, so this also returns for a tenant with
    // a single root folder.
    void openLoaded() {
        open();
        QTRY_VERIFY(content->selection().isInitialised());
    }
    // One inner list per save of this template, with the ids in the order they were sent. A save
    // with nothing ticked appears as an empty inner list, which differs from no save at all.
    QList<QList<int>> sentLists() const {
        QList<QList<int>> out;
        for (const auto& r : sent<ProtoSetTemplateRootFolderLinksRequest>(kSave))
            if (r.template_document_id() == templateId)
                out.append(QList<int>(r.root_folder_ids().begin(), r.root_folder_ids().end()));
        return out;
    }
    // Sends the click to the row widget itself, near its left edge at half height, whereas
    // clickBox goes to the check box. Both ways have to change the tick.
    void clickRow(int rootFolderId) {
        ListTileRow* row = content->row(rootFolderId);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(30, row->height() / 2));
    }
    static void clickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center()); }
    // The rows and boxes come from the folders shown at the time of the call, so this is of use
    // only once the list has loaded.
    QList<QWidget*> controls() const {
        QList<QWidget*> all{content->closeButton(), content->cancelButton(), content->saveButton()};
        for (int id : content->shownRootFolders())
            all << content->row(id) << content->box(id);
        return all;
    }
    // Parks the answer to a save until the gateway's releaseHeld() is called, which lets a test
    // look at the dialog in between. Without a refusal the parked answer is a success; with one it
    // is a validation error carrying that text.
    void holdSaves(std::optional<std::string> refusal = std::nullopt) {
        answerCommand(kSave, [refusal](devserver::Records&, const devserver::StoreCall&) {
            Reply reply = refusal ? Reply::errorEnvelope(communicator::VALIDATION_FAILED, *refusal)
                                  : Reply::answer(communicator::ProtoCommand());
            reply.held();
            return devserver::StoreAnswer{reply, {}};
        });
    }
};

} // namespace

class TemplateShareDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests and points QStandardPaths at test locations, so the user's own
    // settings and data are left alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every other root folder in the server's order, the linked one ticked
    // and counted; the user's ticks are saved in their order and a success
    // closes the dialog.
    void linkedFoldersStartTicked() {
        ShareScreen s;
        s.openLoaded();
        auto* c = s.content.data();
        QCOMPARE(c->shownRootFolders(), s.otherRoots); // never the template's own root folder
        // A folder that is not offered has no row, and row() answers null for it.
        QVERIFY(!c->row(s.templateRoot));
        for (int id : s.otherRoots) {
            const bool linked = id == s.linkedRoot;
            QCOMPARE(c->box(id)->isChecked(), linked);
            QCOMPARE(c->row(id)->subtitleLabel()->text(),
                     linked ? u"Vorlage ist hier sichtbar"_qs : u"Nicht verlinkt"_qs);
        }
        QCOMPARE(c->countLabel()->text(), QStringLiteral("1 Root-Ordner ausgewählt"));
        QVERIFY(ShareScreen::shows(c, u"Vorlagenfreigabe verwalten"_qs));
        QVERIFY(ShareScreen::shows(c, u"Briefvorlage"_qs));
        QVERIFY(ShareScreen::shows(
            c, u"Wähle aus, in welchen weiteren Root-Ordnern diese Vorlage sichtbar sein soll."_qs));
        s.w.keep(QStringLiteral("template-share"));

        // Picks a root folder that is not linked yet. The fixture insists on at least three roots,
        // so at least two remain besides the template's own: with {4, 6} and 4 linked, this gives
        // 6.
        const int other = s.otherRoots.first() == s.linkedRoot ? s.otherRoots.last() : s.otherRoots.first();
        s.clickRow(other);
        QVERIFY(c->box(other)->isChecked());
        QCOMPARE(c->row(other)->subtitleLabel()->text(), QStringLiteral("Vorlage ist hier sichtbar"));
        QCOMPARE(c->countLabel()->text(), QStringLiteral("2 Root-Ordner ausgewählt"));
        QTRY_VERIFY(c->row(other)->styleSheet().contains(u"rgba")); // highlighted once faded in
        // Two clicks untick the linked folder and tick it again, which moves it to the end:
        // {linked, other} becomes {other}, then {other, linked}. The request below must keep that
        // order.
        ShareScreen::clickBox(c->box(s.linkedRoot));
        ShareScreen::clickBox(c->box(s.linkedRoot));
        QCOMPARE(c->selection().ids(), (QList<int>{other, s.linkedRoot}));
        c->saveButton()->click();
        QTRY_VERIFY(s.closed);
        QCOMPARE(s.sentLists(), (QList<QList<int>>{{other, s.linkedRoot}}));
        // The callback can run before the widgets are destroyed, so their end is waited for
        // separately.
        QTRY_VERIFY(!s.content);
    }

    // Unticking everything saves an empty list, which removes every link.
    void untickingAllSendsAnEmptyList() {
        ShareScreen s;
        s.openLoaded();
        ShareScreen::clickBox(s.content->box(s.linkedRoot));
        QCOMPARE(s.content->countLabel()->text(), QStringLiteral("0 Root-Ordner ausgewählt"));
        s.content->saveButton()->click();
        QTRY_VERIFY(s.closed);
        // The outer list holds one empty list: exactly one save went out, and it names no folder.
        QCOMPARE(s.sentLists(), (QList<QList<int>>{{}}));
    }

    // A tenant with one root folder: nothing to choose, and saving sends an
    // empty list, even when the server lists the template's own folder.
    void aSingleRootFolderOffersNothing() {
        ShareScreen s;
        // The only option is the template's own root, flagged as linked. It must be neither shown
        // nor counted, hence the 0 below.
        s.answerStream(communicator::DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS,
                       Reply::stream({streamItem(linkOption(s.templateRoot, "Vorlagen", true))}));
        s.openLoaded();
        QVERIFY(s.content->shownRootFolders().isEmpty());
        QVERIFY(s.content->listMessage()->isVisible());
        QCOMPARE(s.content->listMessage()->text(), QStringLiteral("Keine weiteren Root-Ordner gefunden"));
        QCOMPARE(s.content->countLabel()->text(), QStringLiteral("0 Root-Ordner ausgewählt"));
        s.content->saveButton()->click();
        QTRY_VERIFY(s.closed);
        QCOMPARE(s.sentLists(), (QList<QList<int>>{{}}));
    }

    // A list that arrives again (the data side reloads it) keeps the
    // user's ticks.
    void aLaterListKeepsTheUsersTicks() {
        ShareScreen s;
        s.openLoaded();
        const int other = s.otherRoots.first() == s.linkedRoot ? s.otherRoots.last() : s.otherRoots.first();
        ShareScreen::clickBox(s.content->box(s.linkedRoot));
        s.clickRow(other);
        // Fetches the holder already in the scope under the dialog's template and tenant, so
        // refreshing it reloads the list the dialog shows.
        auto* holder =
            s.scope->existing(templateRootFolderAssignmentsProvider, TemplateKey{s.templateId, kTenant});
        QVERIFY(holder);
        // Taken before the refresh: the old run has already settled, so waiting for "not loading"
        // alone could succeed before the new run starts.
        const int runs = holder->runs();
        holder->refresh();
        QTRY_VERIFY(holder->runs() > runs && !holder->state().isLoading());
        // The box is looked up again rather than kept from before the reload. Nothing was saved,
        // so the server still reports the old link, and the ticks below can only come from the
        // user.
        QTRY_VERIFY(s.content->box(other));
        QVERIFY(s.content->box(other)->isChecked());
        QVERIFY(!s.content->box(s.linkedRoot)->isChecked());
        QCOMPARE(s.content->selection().ids(), QList<int>{other});
    }

    // While the save is held nothing reacts; a refusal keeps the dialog
    // with the user's selection, ready to try again.
    void aHeldSaveDisablesAndARefusalKeepsTheSelection() {
        ShareScreen s;
        s.holdSaves("Ordner existiert nicht mehr.");
        s.openLoaded();
        auto* c = s.content.data();
        c->saveButton()->click();
        // From here the save has reached the back end and waits there, so the checks up to
        // releaseHeld() cannot race with its answer.
        QTRY_COMPARE(s.net.gateway.heldCount(), 1);
        QVERIFY(c->isSaving());
        for (QWidget* control : s.controls())
            QVERIFY2(!control->isEnabled(), qPrintable(control->metaObject()->className()));
        // None of these three clicks may get through: the selection stays as it was, the dialog
        // stays open, and the count of saves at the end is still 1.
        s.clickRow(s.linkedRoot);
        c->closeButton()->click();
        c->saveButton()->click();
        QCOMPARE(c->selection().ids(), QList<int>{s.linkedRoot});
        QCOMPARE(s.net.gateway.releaseHeld(), 1);
        QTRY_VERIFY(!c->isSaving());
        QTRY_COMPARE(s.errors(), QStringList{u"Ordner existiert nicht mehr."_qs});
        QVERIFY(s.content);
        QVERIFY(!s.closed);
        QVERIFY(c->box(s.linkedRoot)->isChecked());
        for (QWidget* control : s.controls())
            QVERIFY(control->isEnabled());
        QCOMPARE(s.sentLists().size(), 1);
    }

    // Escape closes the dialog even while saving; the late answer finds
    // nothing of it.
    void closingDuringAHeldSaveLeavesNothingLate() {
        ShareScreen s;
        s.holdSaves();
        s.openLoaded();
        s.content->saveButton()->click();
        QTRY_COMPARE(s.net.gateway.heldCount(), 1);
        // The event goes straight to the dialog, because its close and cancel buttons are disabled
        // during a save.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(s.dialog, &escape);
        QTRY_VERIFY(s.closed);
        // The content must be gone before the answer is released, or the answer would still meet a
        // living dialog and the test would show nothing.
        QTRY_VERIFY(!s.content);
        QCOMPARE(s.net.gateway.releaseHeld(), 1);
        QTRY_COMPARE(s.infos().size(), 1); // the data side still reports the save
    }

    // A failed load says why, and "Erneut versuchen" loads the list.
    void aFailedLoadSaysSo_data() {
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QString>("text");
        // The two ways a load fails: an answer that carries the server's own text, shown as it is,
        // and a transport status, whose raw "Deadline Exceeded" is replaced by a German sentence.
        QTest::newRow("the server's refusal")
            << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Nicht erlaubt")
            << QStringLiteral("Die Vorlagenfreigaben konnten nicht geladen werden.\nNicht erlaubt");
        QTest::newRow("no answer in time")
            << Reply::failure(grpc::StatusCode::DEADLINE_EXCEEDED, "Deadline Exceeded")
            << QStringLiteral("Die Vorlagenfreigaben konnten nicht geladen werden.\n"
                              "Der Server hat nicht rechtzeitig geantwortet.");
    }
    void aFailedLoadSaysSo() {
        QFETCH(Reply, answer);
        QFETCH(QString, text);
        ShareScreen s;
        s.answerStream(communicator::DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS, answer);
        // Not openLoaded(), since this load brings no list to wait for.
        s.open();
        QPointer<FailedLoadView> failure;
        // The macro evaluates its condition again and again, so the assignment repeats the search
        // until the view exists and is visible, and leaves it in the pointer for the steps below.
        QTRY_VERIFY((failure = s.content->findChild<FailedLoadView*>()) && failure->isVisible());
        QCOMPARE(failure->text(), text);
        QVERIFY(!s.content->saveButton()->isVisible());

        // The answer is exchanged before the retry, so the second load succeeds. A list with only
        // the own root is enough to initialise the selection and bring the save button back.
        s.answerStream(communicator::DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS,
                       Reply::stream({streamItem(linkOption(s.templateRoot, "Vorlagen", true))}));
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(s.content->selection().isInitialised());
        QVERIFY(!failure->isVisible());
        QVERIFY(s.content->saveButton()->isVisible());
    }
};

ORV_TEST_MAIN(TemplateShareDialogTest)

} // namespace tst_template_share_dialog

#include "tst_template_share_dialog.moc"
