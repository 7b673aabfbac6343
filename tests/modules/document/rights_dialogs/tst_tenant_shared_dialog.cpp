/*
 * Tests the dialog that shares one root folder with other tenants, driving it by real mouse clicks
 * against a test back end. A test builds a SharesScreen, may replace the back end's answer to the
 * list query or to the share command, and then calls open(), which shows the window and the
 * dialog. After that it reads labels, checkboxes, reported errors and the requests that went out.
 * Answers arrive through the event loop, so checks on loaded or saved state wait with a timeout,
 * while checks made straight after a click prove that the box changes before the server has
 * answered.
 */
#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include "core/components/widgets/failed_load_view.h"
#include "core/widgets/elided_label.h"
#include "modules/document/presentation/rights_dialogs/tenant_shared_dialog.h"
#include "modules/document/templates/templates_fixture.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_tenant_shared_dialog {
using document::ProtoSetTenantDocumentFolderShareRequest;
using document::ProtoTenantDocumentFolderShareOption;

namespace {

constexpr int kTenant = TemplatesFixture::kTenant;

// Builds one candidate row. The tenant id is also the number by which the tests later find its
// checkbox: option(3, ...) is reached as box(3), whatever its position in the list.
ProtoTenantDocumentFolderShareOption option(int tenant, const std::string& name, bool shared) {
    ProtoTenantDocumentFolderShareOption o;
    o.set_customer_id(1);
    o.set_tenant_id(tenant);
    o.set_tenant_name(name);
    o.set_shared(shared);
    return o;
}

// The shares dialog of a sample root folder on the documents' sample back end.
struct SharesScreen : TemplatesFixture {
    // The host must be set before open(), because the dialog's panel is later measured against
    // this 900 by 700 window.
    SharesScreen() {
        window.resize(900, 700);
        AppDialog::setDialogHost(&window);
    }

    void open() {
        // Without a shown window isVisible() is false for every child, and shows() would never
        // find a text.
        window.show();
        dialog =
            showTenantSharedDialog(&window, *scope, otherRoots.first(), QStringLiteral("Archiv"), kTenant);
        content = dialog->findChild<TenantSharedContent*>();
    }
    // A shown text of the dialog, as a user reads it.
    bool shows(const QString& text) const {
        // Matches the whole text, not a part of it, and skips labels that exist but are hidden.
        // The two label types are searched one after the other, so a text counts whichever of them
        // displays it.
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (l->text() == text && l->isVisible())
                return true;
        for (ElidedLabel* l : dialog->findChildren<ElidedLabel*>())
            if (l->text() == text && l->isVisible())
                return true;
        return false;
    }
    // Replaces the sample candidates with the given rows, one stream item per row; an empty vector
    // gives a stream that ends without rows. Call it before the load it should answer, that is
    // before open() or before a retry.
    void offer(std::vector<ProtoTenantDocumentFolderShareOption> options) {
        std::vector<communicator::ProtoQuery> items;
        for (const auto& o : options)
            items.push_back(streamItem(o));
        answerStream(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS, Reply::stream(items));
    }
    // Counts the share commands sent, not the ones answered, so a command whose reply is still
    // held is included.
    int shareRequests() const {
        return int(net.requestsOf(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION).size());
    }
    static void click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center()); }

    UiTestContext ui;
    QWidget window;
    // Both pointers are null until open() has run, so shows() and the box lookups need an opened
    // screen.
    AppDialog* dialog = nullptr;
    TenantSharedContent* content = nullptr;
};

} // namespace

// Each test slot builds its own SharesScreen, so replaced answers, request counts and errors do
// not carry over from one test or data row to the next.
class TenantSharedDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Sends QStandardPaths to its test locations, so a run leaves the user's own settings and data
    // alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The sample's candidates, in order, each with its box; a click shows
    // at once and the server keeps it.
    void sampleShares() {
        SharesScreen s;
        s.open();
        QVERIFY(s.shows(QStringLiteral("Zugriffsberechtigte Kirchgemeinden: Archiv")));
        // A row added to a shown list is shown by the layout one event later:
        // wait for what the user reads, not for the box to exist.
        QTRY_VERIFY_WITH_TIMEOUT(s.shows(QStringLiteral("Pfarrei St. Josef")), 30000);
        QVERIFY(s.shows(QStringLiteral("Kirchgemeinde")));
        QVERIFY(s.shows(QStringLiteral("Freigabe")));
        // The 2 is the tenant id, not a row index.
        QCheckBox* box = s.content->box(2);
        QVERIFY(!box->isChecked());
        SharesScreen::click(box);
        // No event loop has run since the click, so this sees the immediate change and not the
        // server's answer.
        QVERIFY(box->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(s.shareRequests(), 1, 30000);
        // The ticked box alone would not prove the save, so the provider's list is read as well,
        // under the same folder and tenant that open() passed.
        QVERIFY(s.settled(*s.scope->existing(tenantSharesByRootFolderProvider,
                                             RootFolderKey{s.otherRoots.first(), kTenant}))
                    .state()
                    .value()
                    .first()
                    .shared);
        QVERIFY(s.content->box(2)->isChecked());
        QVERIFY(s.errors().isEmpty());
        keepScreenshot(s.window.grab().toImage(), QStringLiteral("tenant_shared_dialog.png"));
        const QRect panel = s.dialog->panel()->geometry();
        QVERIFY(panel.width() >= 500 && panel.width() <= 600);
        QVERIFY(panel.height() >= 350 && panel.height() <= 700);
    }

    void refusal_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("with the server's message")
            << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Keine Freigabe erlaubt.")
            << QStringLiteral("Keine Freigabe erlaubt.");
        // With an empty server message the dialog falls back to its own sentence.
        QTest::newRow("without a message") << Reply::errorEnvelope(communicator::VALIDATION_FAILED, "")
                                           << QStringLiteral("Freigabe konnte nicht gespeichert werden.");
    }
    // A refused share flips the box back and says why.
    void refusal() {
        QFETCH(Reply, reply);
        QFETCH(QString, text);
        SharesScreen s;
        // The reply is captured by value because the handler runs later, when the click's command
        // arrives.
        s.answerCommand(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION,
                        [reply](devserver::Records&, const devserver::StoreCall&) {
                            return devserver::StoreAnswer{reply, {}};
                        });
        s.open();
        QTRY_VERIFY_WITH_TIMEOUT(s.content->box(2), 30000);
        SharesScreen::click(s.content->box(2));
        QVERIFY(s.content->box(2)->isChecked());
        // Waiting for the error first ensures the refusal has been handled before the box is
        // checked again. Comparing the whole list also rules out a second message.
        QTRY_COMPARE_WITH_TIMEOUT(s.errors(), QStringList{text}, 30000);
        QVERIFY(!s.content->box(2)->isChecked());
    }

    // Two fast clicks on one row send one command and end as the first
    // click left it; a click on another row goes out beside it.
    void clicksWhileSaving() {
        SharesScreen s;
        s.offer({option(2, "Pfarrei St. Josef", false), option(3, "Pfarrei St. Paul", true)});
        s.answerCommand(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION,
                        [](devserver::Records&, const devserver::StoreCall& call) {
                            // Echoes the requested tenant and state, as a server that accepts the
                            // change would.
                            ProtoSetTenantDocumentFolderShareRequest request;
                            wire::unpackInto(call.command->data(), request);
                            communicator::ProtoCommand answer;
                            *answer.mutable_data() =
                                wire::pack(option(request.target_tenant_id(), "Pfarrei", request.shared()));
                            Reply reply = Reply::answer(answer);
                            // Keeps the answer back until releaseHeld(), so the first save is
                            // certainly still running when the next clicks come.
                            reply.held();
                            return devserver::StoreAnswer{reply, {}};
                        });
        s.open();
        QTRY_VERIFY_WITH_TIMEOUT(s.content->box(3), 30000);
        QVERIFY(s.content->box(3)->isChecked());
        SharesScreen::click(s.content->box(2));
        // The row starts unshared, the first click ticks it, and this one is ignored because the
        // save is pending; the box therefore stays ticked.
        SharesScreen::click(s.content->box(2));
        QVERIFY(s.content->box(2)->isChecked());
        SharesScreen::click(s.content->box(3));
        QVERIFY(!s.content->box(3)->isChecked());
        // One held command belongs to tenant 2 and one to tenant 3, which shows that a pending
        // save blocks only its own row.
        QVERIFY(s.net.gateway.waitForHeld(2, 30000));
        QCOMPARE(s.shareRequests(), 2);
        s.net.gateway.releaseHeld();
        QVERIFY(TestGateway::settle([&] { return s.net.client.gateway.callsInFlight(); }, 30000));
        // Counted again after all calls have ended: had the ignored click been queued, a third
        // command would have followed the first answer.
        QCOMPARE(s.shareRequests(), 2);
        QVERIFY(s.content->box(2)->isChecked());
        QVERIFY(!s.content->box(3)->isChecked());
    }

    void emptyAndFailed() {
        {
            // The inner block destroys this screen before the next one registers its own window as
            // dialog host.
            SharesScreen s;
            s.offer({});
            s.open();
            QTRY_VERIFY_WITH_TIMEOUT(
                s.shows(QStringLiteral("Keine zugriffsberechtigten Kirchgemeinden gefunden.")), 30000);
            // The column heading is absent when there are no rows, which is why other tests can
            // take it as a sign of a loaded list.
            QVERIFY(!s.shows(QStringLiteral("Freigabe")));
        }
        SharesScreen s;
        s.answerStream(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS,
                       Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "down"));
        s.open();
        QTRY_VERIFY_WITH_TIMEOUT(s.shows(QStringLiteral("Die Freigaben konnten nicht geladen werden.\ndown")),
                                 30000);
    }

    // A failed load says why, and "Erneut versuchen" loads the list.
    void aFailedLoadSaysWhyAndLoadsAgain_data() {
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("the server's refusal")
            << Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "down")
            << QStringLiteral("Die Freigaben konnten nicht geladen werden.\ndown");
        // Here the call itself fails, and the user reads a general sentence in place of the
        // transport's "Connection refused".
        QTest::newRow("server out of reach")
            << Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused")
            << QStringLiteral(
                   "Die Freigaben konnten nicht geladen werden.\nDer Server ist nicht erreichbar.");
    }
    void aFailedLoadSaysWhyAndLoadsAgain() {
        QFETCH(Reply, answer);
        QFETCH(QString, text);
        SharesScreen s;
        s.answerStream(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS, answer);
        s.open();
        QPointer<FailedLoadView> failure;
        // The view appears only once the load has failed, so each poll looks it up anew and tests
        // the pointer before using it.
        QTRY_VERIFY_WITH_TIMEOUT((failure = s.dialog->findChild<FailedLoadView*>()) && failure->isVisible(),
                                 30000);
        QCOMPARE(failure->text(), text);
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));

        // The good answer has to be in place before the click, since the click starts the new
        // load.
        s.offer({option(2, "St. Anna", true)});
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(s.shows(QStringLiteral("Freigabe")), 30000);
        QVERIFY(!failure->isVisible());
    }
};

ORV_TEST_MAIN(TenantSharedDialogTest)

} // namespace tst_tenant_shared_dialog

#include "tst_tenant_shared_dialog.moc"
