/*
 * Drives the export of a key document from the server's answer to the saved file, with the save
 * dialog and the opening application replaced by test doubles. A test builds a Fixture, tells its
 * store what to answer, starts downloadKeyPdf and waits for the messages on the bus; then it
 * compares those messages, the folder's contents and the paths handed to the opener. The store's
 * answer and the dialog's behaviour have to be set before the export starts. The last test leaves
 * the dialog out and checks the sample server's documents against KeyPdfService directly.
 */
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "key_management.pb.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/services/export/download_key_pdf.h"
#include "modules/key_management/services/export/key_pdf_service.h"
#include "support/repository_fixture.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_export {

namespace {

constexpr int kTenant = 1;
const QByteArray kPdf = QByteArrayLiteral("%PDF-1.7\n1 0 obj\n<<>>\nendobj\n%%EOF\n");
// QByteArrayLiteral takes its length from the array, so the zero bytes stay in and all 14 bytes
// are served; a conversion from a plain char pointer would stop at the first zero.
const QByteArray kZip = QByteArrayLiteral("PK\x03\x04\x14\x00\x00\x00 sheet");

// The save dialog as a user answers it: accepts the proposed name in the
// test's folder, or a path the test sets, or cancels; it may also hold the
// answer back until the test gives it.
struct ScriptedPicker : KeySaveLocationPicker {
    QString folder;
    std::optional<QString> path; // set: answered instead of folder + name
    bool cancel = false;
    bool holdBack = false;
    QString proposedName;
    // Empty until the export has asked for a location, so a test may dereference it only after the
    // message that ends the export.
    std::optional<KeyExportFileTypeGroup> group;
    Callback<std::optional<QString>> pending;

    void pickSaveLocation(const QString& proposed, const KeyExportFileTypeGroup& g, QObject* context,
                          Callback<std::optional<QString>> done) override {
        proposedName = proposed;
        group = g;
        // Stays empty on cancel, which is how the caller learns that the user gave no location.
        // Otherwise a path set by the test wins over folder and proposed name.
        std::optional<QString> answer;
        if (!cancel)
            answer = path.value_or(QDir(folder).filePath(proposed));
        // The answer is bound here and the argument ignored: whoever calls pending later, with
        // whatever value, gives done the answer decided at this moment.
        pending = [done, answer](std::optional<QString>) { done(answer); };
        // With holdBack the call returns with pending set and done not yet called; the test then
        // runs pending itself.
        if (!holdBack)
            deliver(context, pending, std::optional<QString>());
    }
};

// Notes the path and reports success, so a warning that the file could not be opened never stems
// from a failing opener here but from the export's own decision not to ask it.
struct RecordingOpener : KeyExportFileOpener {
    QStringList opened;
    bool openFile(const QString& path) override {
        opened.append(path);
        return true;
    }
};

// A scope with the German texts, the scripted dialog and opener, and a
// repository over a real gateway that answers from the devserver's store.
struct Fixture : RepositoryFixture<KeyManagementRepository> {
    // Declared ahead of scope: members are destroyed in reverse order, so the scope and the picker
    // that writes to this folder are gone before the folder is removed.
    QTemporaryDir dir;
    // Points into an object that the scope owns. The override below fills it when the provider is
    // first built, so it is null until then and must not be deleted here.
    ScriptedPicker* picker = nullptr;
    RecordingOpener* opener = nullptr;
    AppScope scope;
    // Plays the widget that starts the export and lives as long as the fixture. A test that needs
    // it to die midway brings its own object.
    QObject origin;

    Fixture() {
        // The overrides have to be in place before the reads further down, since those build the
        // objects.
        scope.overrideWith(keySaveLocationPickerProvider, [this](AppScope&) {
            auto p = std::make_unique<ScriptedPicker>();
            p->folder = dir.path();
            picker = p.get();
            return p;
        });
        scope.overrideWith(keyExportFileOpenerProvider, [this](AppScope&) {
            auto o = std::make_unique<RecordingOpener>();
            opener = o.get();
            return o;
        });
        // The expected messages and group labels are written in German, so the language is fixed
        // rather than taken from the machine.
        scope.read(appLocaleProvider).set(AppLanguage::de);
        scope.read(keyExportFileOpenerProvider);
        // Builds the service now, not at the first export. Tests such as cancelSavesNothing set
        // fields through picker before exporting, so the pointer has to be filled by the end of
        // this constructor.
        scope.read(keyExportFileServiceProvider);
    }

    // The receipt the gateway answers for any distribution.
    void serveReceipt(const QByteArray& bytes, const QString& name) {
        // The handler runs when the request arrives, after this method has returned; it therefore
        // captures bytes and name by value.
        store.onQuery(communicator::KEY_QUERY_RECEIPT_AUSGABE,
                      [bytes, name](Records&, const StoreCall& call) {
                          key_management::ProtoKeyPdfResponse response;
                          response.set_pdf_bytes(bytes.toStdString());
                          response.set_suggested_filename(name.toStdString());
                          communicator::ProtoQuery answer;
                          answer.set_action(call.query->action());
                          *answer.mutable_data() = wire::pack(response);
                          return StoreAnswer{Reply::answer(answer), {}};
                      });
    }
    // The returned fetch captures the fixture, so it must not outlive it. The distribution id 4 is
    // arbitrary, as the handler of serveReceipt does not look at it.
    KeyFileFetch receipt() {
        return [this](QObject* context, Callback<RepoResult<KeyFilePayload>> done) {
            repository.fetchReceiptPdf(4, kTenant, context, std::move(done));
        };
    }
    QList<AppMessage> messages() { return scope.read(appMessageBusProvider).state(); }
    // Runs an export to its last message.
    QList<AppMessage> exportWith(KeyFileFetch fetch, int expectedMessages) {
        // Waits for at least expectedMessages, so a surplus message does not fail here; a test
        // that cares has to count again. qFatal is used because QVERIFY returns without a value
        // and cannot stand in a function that returns a list.
        downloadKeyPdf(scope, &origin, std::move(fetch));
        if (!TestGateway::waitFor([&] { return messages().size() >= expectedMessages; }))
            qFatal("export did not finish");
        return messages();
    }
};

// An index past the end gives an empty text, so a missing message shows up as a failed comparison
// instead of an invalid access.
QString text(const QList<AppMessage>& messages, int i) {
    return i < messages.size() ? messages[i].text : QString();
}

} // namespace

class TestKeyExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // The server's name and bytes decide the dialog's group, the proposed
    // name and whether the saved file is handed to its application.
    void exportTable_data() {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("groupLabel");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<bool>("opened");
        // Label of the group expected when the extension is none of the known document types; its
        // extension list is empty.
        const QString all = QStringLiteral("Alle Dateien");
        // The extension is recognised in any case and listed as pdf, while the proposed name keeps
        // the server's capitals.
        QTest::newRow("PDF in capitals")
            << "Quittung.PDF" << kPdf << "PDF" << QStringList{"pdf"} << "Quittung.PDF" << true;
        QTest::newRow("spreadsheet") << "liste.xlsx" << kZip << "Excel" << QStringList{"xlsx"} << "liste.xlsx"
                                     << true;
        QTest::newRow("word") << "brief.docx" << kZip << "Word" << QStringList{"docx"} << "brief.docx"
                              << true;
        QTest::newRow("folders cut off")
            << "../../x.pdf" << kPdf << "PDF" << QStringList{"pdf"} << "x.pdf" << true;
        QTest::newRow("windows folders cut off")
            << "..\\..\\Windows\\y.pdf" << kPdf << "PDF" << QStringList{"pdf"} << "y.pdf" << true;
        // The underscore goes in front of the extension, so the name no longer equals the device
        // name and the type is still recognised.
        QTest::newRow("reserved device name")
            << "CON.pdf" << kPdf << "PDF" << QStringList{"pdf"} << "CON_.pdf" << true;
        // The colon, the asterisk and the question mark each become one underscore, and the blank
        // stays: ": A*?" turns into "_ A__".
        QTest::newRow("forbidden characters")
            << "Quittung: A*?.pdf" << kPdf << "PDF" << QStringList{"pdf"} << "Quittung_ A__.pdf" << true;
        // The name decides against opening even though the bytes are a PDF; the file is still
        // saved under its own name.
        QTest::newRow("program") << "quittung.exe" << kPdf << all << QStringList{} << "quittung.exe" << false;
        // The reverse case: the name says PDF but the bytes do not, so the group is still PDF and
        // only the opening is refused. The length of 14 is given because the text contains a zero
        // byte.
        QTest::newRow("pdf name, other bytes") << "quittung.pdf" << QByteArray("MZ\x90\x00 not a pdf", 14)
                                               << "PDF" << QStringList{"pdf"} << "quittung.pdf" << false;
        // Without a usable name the file is called document. It has no extension, so it is not
        // opened although the bytes are a PDF.
        QTest::newRow("no name") << "" << kPdf << all << QStringList{} << "document" << false;
        QTest::newRow("only dots") << ".." << kPdf << all << QStringList{} << "document" << false;
    }
    void exportTable() {
        QFETCH(QString, suggested);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, groupLabel);
        QFETCH(QStringList, extensions);
        QFETCH(QString, proposed);
        QFETCH(bool, opened);
        Fixture f;
        f.serveReceipt(bytes, suggested);
        // An opened file ends with one message, the saved path. One that is not opened brings a
        // second, the warning, and the wait has to cover both.
        const QList<AppMessage> shown = f.exportWith(f.receipt(), opened ? 1 : 2);

        QCOMPARE(f.picker->proposedName, proposed);
        QCOMPARE(f.picker->group->label, groupLabel);
        QCOMPARE(f.picker->group->extensions, extensions);
        const QString path = QDir(f.dir.path()).filePath(proposed);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), bytes);
        // Hidden files are listed too, so a temporary file left beside the document would fail the
        // comparison.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{proposed});

        QCOMPARE(shown.first().type, AppMessageType::info);
        QCOMPARE(shown.first().text, QStringLiteral("Datei gespeichert: ") + path);
        QCOMPARE(f.opener->opened, opened ? QStringList{path} : QStringList{});
        if (opened) {
            // Lets the event loop turn once more, so that a warning posted late would be counted.
            QTest::qWait(0);
            QCOMPARE(f.messages().size(), 1);
        } else {
            QCOMPARE(shown[1].type, AppMessageType::warning);
            QCOMPARE(shown[1].text, QStringLiteral("Lokale Datei konnte nicht geöffnet werden."));
        }
    }

    void cancelSavesNothing() {
        Fixture f;
        f.serveReceipt(kPdf, QStringLiteral("Quittung.pdf"));
        f.picker->cancel = true;
        const QList<AppMessage> shown = f.exportWith(f.receipt(), 1);
        QCOMPARE(text(shown, 0), QStringLiteral("Speichern abgebrochen."));
        QCOMPARE(shown.first().type, AppMessageType::info);
        QVERIFY(QDir(f.dir.path()).isEmpty());
        QVERIFY(f.opener->opened.isEmpty());
    }

    // An answer without a document, from the server or as empty bytes.
    void emptyAnswerIsAnError_data() {
        // True stands for an answer whose payload has a type but no content, false for a payload
        // that names a file but carries no bytes. Both have to end in the same message.
        QTest::addColumn<bool>("emptyValue");
        QTest::newRow("empty payload") << true;
        QTest::newRow("document without bytes") << false;
    }
    void emptyAnswerIsAnError() {
        QFETCH(bool, emptyValue);
        Fixture f;
        if (emptyValue) {
            f.store.onQuery(communicator::KEY_QUERY_RECEIPT_AUSGABE, [](Records&, const StoreCall& call) {
                communicator::ProtoQuery answer;
                answer.set_action(call.query->action());
                // Only the type is set. A protobuf message with no bytes still parses, with every
                // field at its default, so the emptiness has to be noticed after decoding or by
                // its length.
                answer.mutable_data()->set_type_url("type.googleapis.com/key_management.ProtoKeyPdfResponse");
                return StoreAnswer{Reply::answer(answer), {}};
            });
        } else {
            f.serveReceipt({}, QStringLiteral("Quittung.pdf"));
        }
        const QList<AppMessage> shown = f.exportWith(f.receipt(), 1);
        QCOMPARE(shown.first().type, AppMessageType::error);
        QCOMPARE(shown.first().text, QStringLiteral("Fehler beim PDF-Export: Leere Antwort vom Server."));
        QVERIFY(QDir(f.dir.path()).isEmpty());
    }

    // A server refusal is shown in its own words; a call that brought no
    // answer by its cause.
    void serverErrorIsShown_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("text");
        // The server's words follow the prefix "Exception: ". In the two rows below, the status
        // code picks a German sentence and the transport's own text is not shown.
        QTest::newRow("refused") << Reply::errorEnvelope(communicator::DATA_NOT_FOUND,
                                                         "Ausgabe 4 gibt es nicht")
                                 << QStringLiteral(
                                        "Fehler beim PDF-Export: Exception: Ausgabe 4 gibt es nicht");
        QTest::newRow("out of reach")
            << Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused")
            << QStringLiteral("Fehler beim PDF-Export: Der Server ist nicht erreichbar.");
        QTest::newRow("late") << Reply::failure(grpc::StatusCode::DEADLINE_EXCEEDED, "Deadline Exceeded")
                              << QStringLiteral(
                                     "Fehler beim PDF-Export: Der Server hat nicht rechtzeitig geantwortet.");
    }
    void serverErrorIsShown() {
        QFETCH(Reply, reply);
        // Declares a local that hides the helper text() in this function, hence the direct access
        // to the message below.
        QFETCH(QString, text);
        Fixture f;
        f.store.onQuery(communicator::KEY_QUERY_RECEIPT_AUSGABE, [reply](Records&, const StoreCall&) {
            return StoreAnswer{reply, {}};
        });
        const QList<AppMessage> shown = f.exportWith(f.receipt(), 1);
        QCOMPARE(shown.first().text, text);
    }

    // A path that cannot be written (its parent is a file) is an error and
    // leaves nothing behind.
    void unwritablePathLeavesNoFile() {
        Fixture f;
        f.serveReceipt(kPdf, QStringLiteral("Quittung.pdf"));
        // An ordinary file used as the parent folder cannot be entered, which makes the write fail
        // without relying on access rights.
        const QString blocker = QDir(f.dir.path()).filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        f.picker->path = blocker + QStringLiteral("/Quittung.pdf");
        const QList<AppMessage> shown = f.exportWith(f.receipt(), 1);
        QCOMPARE(shown.first().type, AppMessageType::error);
        // Only the prefix is compared; the reason after it is left open and printed when the check
        // fails.
        QVERIFY2(shown.first().text.startsWith(QStringLiteral("Fehler beim PDF-Export: ")),
                 qPrintable(shown.first().text));
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("blocker")});
        QVERIFY(f.opener->opened.isEmpty());
    }

    // Once the widget that started the export is gone, nothing is shown.
    void nothingShownAfterTheOriginWent() {
        Fixture f;
        f.serveReceipt(kPdf, QStringLiteral("Quittung.pdf"));
        f.picker->holdBack = true;
        // Allocated on its own because the test has to delete it while the dialog is still open.
        auto* origin = new QObject;
        downloadKeyPdf(f.scope, origin, f.receipt());
        // Once pending is set, the document has arrived and the dialog has been asked, so the
        // deletion falls exactly between question and answer.
        QTRY_VERIFY(bool(f.picker->pending));
        delete origin;
        // The nullopt is ignored by the picker's wrapper, and done receives an accepted path. The
        // silence checked below can therefore not come from a cancelled dialog, which would show a
        // message.
        f.picker->pending(std::nullopt);
        QTest::qWait(0);
        QVERIFY(f.messages().isEmpty());
        QVERIFY(f.opener->opened.isEmpty());
    }

    // A document of several MB arrives and is saved whole.
    void largeDocumentIsSavedWhole() {
        Fixture f;
        QByteArray big = kPdf;
        // Makes 6291456 bytes plus the 35 of kPdf, beyond the 4 MB that gRPC accepts for one
        // received message by default.
        big.append(QByteArray(6 * 1024 * 1024, 'x'));
        f.serveReceipt(big, QStringLiteral("Gross.pdf"));
        const QList<AppMessage> shown = f.exportWith(f.receipt(), 1);
        QCOMPARE(shown.first().type, AppMessageType::info);
        QFile saved(QDir(f.dir.path()).filePath(QStringLiteral("Gross.pdf")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The size is compared first, so a cut-off file is reported with both numbers before the
        // contents are looked at.
        QCOMPARE(saved.size(), big.size());
        QVERIFY(saved.readAll() == big);
    }

    // The sample server makes a receipt for every distribution and both
    // lists, each of them a document the client opens.
    void sampleServesEveryDocument() {
        Fixture f;
        FileTransfers files(f.store, f.dir.path());
        installEventSample(f.store, files, {});
        installKeyManagementSample(f.store, files, {});
        const auto list = awaitCall<RepoResult<QList<KeyDistribution>>>([&](QObject* c, auto done) {
                              f.repository.fetchDistributionsByTenant(kTenant, c, done);
                          }).value;
        QVERIFY(list && list->isSuccess() && !list->data()->isEmpty());
        // QVERIFY returns from this lambda only, not from the test, so the loop below has to ask
        // for itself whether a check failed.
        const auto check = [&](const KeyFileFetch& fetch, const QString& ext) {
            const auto payload = awaitCall<RepoResult<KeyFilePayload>>(fetch).value;
            QVERIFY(payload && payload->isSuccess());
            QVERIFY2(payload->data()->suggestedFilename.endsWith(ext),
                     qPrintable(payload->data()->suggestedFilename));
            // The opening check gets the cleaned name, as it would be proposed in the dialog, and
            // not the server's raw one.
            const QString name = KeyPdfService::proposedFileName(payload->data()->suggestedFilename);
            QVERIFY(KeyPdfService::mayOpen(name, payload->data()->bytes));
        };
        for (const KeyDistribution& d : *list->data()) {
            check([&](QObject* c,
                      auto done) { f.repository.fetchReceiptPdf(d.schluesselausgabeId, kTenant, c, done); },
                  QStringLiteral(".pdf"));
            if (QTest::currentTestFailed())
                return;
        }
        // first() needs a non-empty list, which was checked right after the fetch.
        const qint64 key = list->data()->first().schluesselId;
        check([&](QObject* c, auto done) { f.repository.fetchListExcel(key, kTenant, true, c, done); },
              QStringLiteral(".xlsx"));
        check([&](QObject* c, auto done) { f.repository.fetchAllListExcel(kTenant, false, c, done); },
              QStringLiteral(".xlsx"));
    }
};

ORV_TEST_GUILESS_MAIN(TestKeyExport)

} // namespace tst_key_export

#include "tst_key_export.moc"
