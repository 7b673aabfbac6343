/*
 * Drives the dialog that creates a document from a template through its own widgets, against a
 * sample back end, and compares what it shows with what the server was sent. DialogFixture joins
 * the back end, a window and the dialog's content. Tests that need a refusal, a held answer or a
 * failed load script it with answerCommand or answerStream before the dialog makes that request.
 * Results come in through the event loop, so checks that follow a request wait for them.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/list_tile_row.h"
#include "dialog_window.h"
#include "modules/document/presentation/template_dialogs/document_create_from_template_dialog.h"
#include "modules/document/templates/templates_fixture.h"
#include "support/failed_loads.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_create_from_template_dialog {

namespace {

constexpr int kTenant = TemplatesFixture::kTenant;
// Used on both sides: to script the server's answer to the command and to look up the requests
// that were sent.
constexpr int kCreate = communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE;

// The dialog over the templates' sample back end, opened for the template
// root with a folder below another root as the target.
struct DialogFixture {
    // Declared before the window on purpose: members go in reverse order, so the window and any
    // dialog in it are destroyed while the back end and its scope still exist.
    TemplatesFixture f;
    DialogWindow w;
    // Becomes null when the content is deleted, which is how the tests see that the dialog is
    // really gone and not merely closed.
    QPointer<DocumentCreateFromTemplateContent> content;
    bool closed = false;

    // Returns once at least one template row is there, waiting up to 60 seconds. A root without
    // templates or a load that fails would end the run here, so those tests call show themselves.
    void open(int rootFolderId) {
        DocumentCreateFromTemplateDialog::show(w.page, *f.scope, {rootFolderId, f.subFolder, kTenant},
                                               [this](Unit) { closed = true; });
        content = w.window->findChild<DocumentCreateFromTemplateContent*>();
        // A QVERIFY would only leave this method, and the test would go on with a null content or
        // no rows; qFatal stops the run instead.
        if (!content || !QTest::qWaitFor([this] { return !content->templateRadios().isEmpty(); }, 60000))
            qFatal("the templates never showed");
    }

    // The tests take entry i of this list to be row i of the dialog, so the provider's order and
    // the order of the rows have to agree.
    QList<DocumentModel> templates() {
        return f.settled(f.scope->read(templatesByRootFolderProvider, RootFolderKey{f.templateRoot, kTenant}))
            .state()
            .value();
    }

    // Clicks the row of the template at position i.
    void choose(int i) {
        QWidget* row = content->templateRadios()[i]->parentWidget();
        // If this fails it leaves only choose(): the test is marked as failed but carries on with
        // the old selection.
        QVERIFY(qobject_cast<ListTileRow*>(row));
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    }

    // Holds both the radio and its row for each template, because either one can be clicked. A
    // control added to the dialog has to be added here too, or whileCreatingEveryControlWaits
    // won't look at it.
    QList<QWidget*> controls() const {
        QList<QWidget*> all{content->nameField(),    content->closeButton(), content->backButton(),
                            content->cancelButton(), content->nextButton(),  content->createButton()};
        for (QRadioButton* r : content->templateRadios())
            all << r << r->parentWidget();
        return all;
    }

    QStringList warnings() { return f.notices(AppMessageType::warning); }
};

} // namespace

class CreateFromTemplateDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first test and turns QStandardPaths to its test locations, so the run
    // doesn't read or write the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // An extension may come with or without its dot: "docx" and ".docx" both give ".docx". Empty
    // and unset give no suffix at all rather than a lone dot.
    void suffixHasOneDot_data() {
        QTest::addColumn<std::optional<QString>>("extension");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plain") << std::optional<QString>("docx") << ".docx";
        QTest::newRow("dotted") << std::optional<QString>(".docx") << ".docx";
        QTest::newRow("empty") << std::optional<QString>("") << "";
        QTest::newRow("none") << std::optional<QString>() << "";
    }
    void suffixHasOneDot() {
        QFETCH(std::optional<QString>, extension);
        QFETCH(QString, suffix);
        QCOMPARE(DocumentCreateFromTemplateContent::extensionSuffix(extension), suffix);
    }

    // Choose, go on, go back and choose another: the name follows the
    // template; "Erstellen" sends the trimmed name, the target folder and
    // the template, and the dialog closes once the server made it.
    void aDocumentIsCreatedInTheTargetFolder() {
        DialogFixture d;
        const QList<DocumentModel> templates = d.templates();
        // The test switches from the first template to the second, so it needs two of them.
        QVERIFY(templates.size() >= 2);
        d.open(d.f.templateRoot);
        auto* c = d.content.data();
        QCOMPARE(c->templateRadios().size(), templates.size());
        QCOMPARE(c->stepLabel()->text(), QStringLiteral("Schritt 1: Vorlage auswählen"));
        QVERIFY(!c->nextButton()->isEnabled());
        QVERIFY(!c->createButton()->isVisible());

        d.choose(0);
        QCOMPARE(c->selectedTemplate()->id, templates[0].id);
        QCOMPARE(c->nameField()->text(), *templates[0].name);
        // The cursor stands behind the last character, so typing adds to the template's name.
        QCOMPARE(c->nameField()->lineEdit()->cursorPosition(), int(templates[0].name->size()));
        QVERIFY(c->templateRadios()[0]->isChecked());
        QVERIFY(c->nextButton()->isEnabled());
        d.w.keep(QStringLiteral("template-step1"));
        c->nextButton()->click();
        QCOMPARE(c->step(), 1);
        QCOMPARE(c->stepLabel()->text(), QStringLiteral("Schritt 2: Dokumentname eingeben"));
        QCOMPARE(c->nameSuffix()->text(), u'.' + *templates[0].ext);
        // Focus depends on the window being active, which can take a few rounds of the event loop.
        QTRY_VERIFY(c->nameField()->lineEdit()->hasFocus());

        c->backButton()->click();
        QCOMPARE(c->step(), 0);
        // This clicks the radio itself, while choose() clicks the row around it, so both ways of
        // choosing are covered.
        c->templateRadios()[1]->click();
        QCOMPARE(c->selectedTemplate()->id, templates[1].id);
        QCOMPARE(c->nameField()->text(), *templates[1].name);
        c->nextButton()->click();
        // Blanks alone count as an empty name. The padded name that follows enables the button,
        // since text is left after trimming.
        c->nameField()->lineEdit()->setText(QStringLiteral("   "));
        QVERIFY(!c->createButton()->isEnabled());
        c->nameField()->lineEdit()->setText(QStringLiteral("  Brief an Familie Brändli "));
        QVERIFY(c->createButton()->isEnabled());
        d.w.keep(QStringLiteral("template-step2"));
        c->createButton()->click();
        QTRY_VERIFY(d.closed);
        const auto sent = d.f.sent<document::ProtoCreateDocumentFromTemplateRequest>(kCreate);
        QCOMPARE(sent.size(), 1);
        // The two blanks in front and the one behind are gone, so trimming happens before sending.
        QCOMPARE(sent[0].document_name(), "Brief an Familie Brändli");
        QCOMPARE(sent[0].target_folder_id(), d.f.subFolder);
        // The second template, not the first: going back and choosing again must leave nothing of
        // the earlier choice in the request.
        QCOMPARE(sent[0].template_document_id(), templates[1].id);
        QTRY_VERIFY(!d.content);
    }

    // Names that cannot be used are stopped here with a warning that goes
    // by itself; a refusal of the server leaves step 2 with the name.
    void badNamesAndRefusalsKeepTheDialog() {
        DialogFixture d;
        // Has to be in place before "Erstellen" is clicked. The text given here is the one the
        // user is expected to see as the error.
        d.f.answerCommand(kCreate, [](devserver::Records&, const devserver::StoreCall&) {
            return devserver::StoreAnswer::error(communicator::DATA_NOT_FOUND,
                                                 "Vorlage existiert nicht mehr.");
        });
        d.open(d.f.templateRoot);
        auto* c = d.content.data();
        d.choose(0);
        c->nextButton()->click();
        QLineEdit* edit = c->nameField()->lineEdit();
        edit->setText(QStringLiteral("  "));
        // Return gets past the disabled button: with blanks in the field "Erstellen" can't be
        // clicked, yet the key still leads to the name check and its warning.
        QTest::keyClick(edit, Qt::Key_Return);
        edit->setText(QStringLiteral("a/b"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(d.warnings().size(), 2);
        QCOMPARE(d.warnings()[0], QStringLiteral("Bitte einen Dokumentnamen eingeben."));
        QVERIFY(d.warnings()[1].startsWith(QStringLiteral("Der Dateiname enthält verbotene Zeichen")));
        for (const AppMessage& m : d.f.scope->read(appMessageBusProvider).state())
            QVERIFY(!m.persistent);
        // Both tries ended at the check in the dialog; no command went out.
        QVERIFY(d.f.net.requestsOf(kCreate).empty());

        edit->setText(QStringLiteral("Brief"));
        c->createButton()->click();
        QTRY_COMPARE(d.f.errors(), QStringList{QStringLiteral("Vorlage existiert nicht mehr.")});
        // Waited for separately, because the error message may appear before the creating state
        // has ended, and the button is enabled again only after that.
        QTRY_VERIFY(!c->isCreating());
        QVERIFY(d.content);
        QVERIFY(!d.closed);
        QCOMPARE(c->step(), 1);
        QCOMPARE(c->nameField()->text(), QStringLiteral("Brief"));
        QVERIFY(c->createButton()->isEnabled());
    }

    // While the server holds its answer nothing can be touched; closing the
    // dialog meanwhile leaves the late answer nothing to reach.
    void whileCreatingEveryControlWaits() {
        DialogFixture d;
        // The answer is kept back by the gateway until releaseHeld is called, which freezes the
        // dialog in its creating state for as long as the test needs.
        d.f.answerCommand(kCreate, [](devserver::Records&, const devserver::StoreCall&) {
            Reply reply = Reply::answer(communicator::ProtoCommand());
            reply.held();
            return devserver::StoreAnswer{reply, {}};
        });
        d.open(d.f.templateRoot);
        auto* c = d.content.data();
        d.choose(0);
        c->nextButton()->click();
        c->createButton()->click();
        // One held answer means that the request has arrived at the gateway. Checking the controls
        // before that could look at the dialog too early.
        QTRY_COMPARE(d.f.net.gateway.heldCount(), 1);
        QVERIFY(c->isCreating());
        for (QWidget* control : d.controls())
            QVERIFY2(!control->isEnabled(), qPrintable(control->metaObject()->className()));
        c->closeButton()->click(); // disabled: nothing happens
        d.choose(1);
        QCOMPARE(c->selectedTemplate()->id, d.templates()[0].id);
        QVERIFY(d.content);

        // Escape still closes the dialog while its close button is disabled. The event is sent
        // straight to the dialog, so the test doesn't depend on which widget has the focus.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d.w.dialog(), &escape);
        QTRY_VERIFY(d.closed);
        QTRY_VERIFY(!d.content);
        // Released only after the content is gone: an answer still bound to the deleted widget
        // would reach freed memory here.
        QCOMPARE(d.f.net.gateway.releaseHeld(), 1);
        QTRY_COMPARE(d.f.errors().size(), 1); // the data side still reports
    }

    void aRootWithoutTemplatesSaysSo() {
        DialogFixture d;
        // 0 means that no such root was found. The root is searched for among the sample data, so
        // the test doesn't depend on a fixed id.
        int emptyRoot = 0;
        for (int root : d.f.otherRoots) {
            auto& holder =
                d.f.settled(d.f.scope->read(templatesByRootFolderProvider, RootFolderKey{root, kTenant}));
            // A load that failed has no value and must not be taken for an empty folder.
            if (holder.state().hasValue() && holder.state().value().isEmpty()) {
                emptyRoot = root;
                break;
            }
        }
        QVERIFY(emptyRoot != 0);
        DocumentCreateFromTemplateDialog::show(d.w.page, *d.f.scope, {emptyRoot, d.f.subFolder, kTenant});
        auto* c = d.w.window->findChild<DocumentCreateFromTemplateContent*>();
        QVERIFY(c);
        QTRY_COMPARE(c->listMessage()->text(), QStringLiteral("Keine Vorlagen vorhanden"));
        QVERIFY(c->templateRadios().isEmpty());
        QVERIFY(!c->nextButton()->isEnabled());
    }

    // A failed load of the templates says the dialog's sentence and why;
    // "Erneut versuchen" loads them again.
    void aFailedLoadSaysWhyAndLoadsAgain_data() {
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QString>("text");
        // The two rows differ in where the second sentence comes from: a refusal shows the
        // server's own text, while a lost connection shows the app's wording and not the raw
        // "Connection refused".
        QTest::newRow("the server's refusal")
            << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Leserecht")
            << QStringLiteral("Die Vorlagen konnten nicht geladen werden.\nKein Leserecht");
        QTest::newRow("server out of reach")
            << Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused")
            << QStringLiteral("Die Vorlagen konnten nicht geladen werden.\nDer Server ist nicht erreichbar.");
    }
    void aFailedLoadSaysWhyAndLoadsAgain() {
        QFETCH(Reply, answer);
        QFETCH(QString, text);
        DialogFixture d;
        // The root's templates as stored.
        const std::vector<communicator::ProtoQuery> stored =
            d.f.backEnd.store.withRecords([&](devserver::Records& records) {
                std::vector<communicator::ProtoQuery> out;
                for (const auto& [id, any] : records.all(kTenant, devserver::FileTransfers::documentKind)) {
                    document::ProtoDocument doc;
                    // UnpackTo comes first because it fills doc for the tests after it and fails
                    // for a record of another type. What passes is what the dialog should list, so
                    // the size of this list is the number of rows expected after the retry.
                    if (any.UnpackTo(&doc) && doc.folder_id() == d.f.templateRoot && !doc.deleted() &&
                        doc.type() == "template")
                        out.push_back(streamItem(doc));
                }
                return out;
            });
        // With no templates stored, a successful retry would show zero rows, just like the failure
        // before it.
        QVERIFY(!stored.empty());
        // Set before show, because the dialog starts loading when it opens.
        d.f.answerStream(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER, answer);
        DocumentCreateFromTemplateDialog::show(d.w.page, *d.f.scope,
                                               {d.f.templateRoot, d.f.subFolder, kTenant});
        auto* c = d.w.window->findChild<DocumentCreateFromTemplateContent*>();
        QVERIFY(c);
        QPointer<FailedLoadView> failure;
        QTRY_VERIFY((failure = shownFailure(c)));
        QCOMPARE(failure->text(), text);
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        QVERIFY(c->templateRadios().isEmpty());

        // Swapped before the click, so the second load meets the stored templates while the first
        // one met the failure.
        d.f.answerStream(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER, Reply::stream(stored));
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(c->templateRadios().size(), int(stored.size()));
        QTRY_VERIFY(c->templateRadios().first()->isVisible());
        QVERIFY(!shownFailure(c));
    }
};

ORV_TEST_MAIN(CreateFromTemplateDialogTest)

} // namespace tst_create_from_template_dialog

#include "tst_create_from_template_dialog.moc"
