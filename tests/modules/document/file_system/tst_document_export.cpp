/*
 * Checks the export of a server folder tree to a local directory, from the naming rules up to
 * complete runs. The naming and subtree tests call static functions of the service, while the
 * others seed records into a sample back end, start the export through the scope's folder actions
 * and then inspect the message bus and the disk. Records have to be seeded before the export
 * starts. Results are compared as whole directory trees in several tests, so a stray or staged
 * file also makes them fail.
 */
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "modules/document/data/document_fixture.h"
#include "modules/document/services/file_system/document_file_system_export_service.h"
#include "modules/document/services/folder_operations/folder_actions.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_export {

namespace {

// Used both for the seeded records and for the export call; the two must agree for the export to
// find the records.
constexpr int kTenant = 1;
using Service = DocumentFileSystemExportService;

// The scope's folder actions over the documents' sample back end, German
// texts, and a temporary directory to export into; the records each test
// needs are added to tenant 1.
struct ExportFixture {
    // Declared first because the back end is built on it and the repository refers to it. Members
    // are destroyed in reverse order, so the scope goes before the network parts it uses.
    DocumentFixture net;
    SampleBackEnd backEnd{net};
    QTemporaryDir disk;
    // Target of a link placed in the export directory; it must stay empty.
    QTemporaryDir outside;
    AppScope scope;

    ExportFixture() {
        // The factory captures this, so a fixture must not be copied or moved while its scope is
        // in use.
        scope.overrideWith(documentRepositoryProvider, [this](AppScope&) {
            DocumentTransferConfig config;
            config.restBase = net.rest.baseUrl();
            config.track = QStringLiteral("dev");
            config.sslConfiguration = net.certificate.clientConfiguration();
            return std::make_unique<DocumentRepository>(net.client.gateway, net.http, config);
        });
        // The expected notices are German, so the locale is fixed here and not taken from the
        // machine.
        scope.overrideWith(systemLocaleProvider,
                           [](AppScope&) { return std::make_unique<QLocale>(QLocale::German); });
    }

    // Parent 0 stands for a top-level folder: the record then carries no parent id at all. Returns
    // the id the store assigned, which callers pass on as the parent of further folders.
    int folder(const std::string& name, int parent) {
        document::ProtoDocumentFolder record;
        record.set_name(name);
        record.set_tenant_id(kTenant);
        if (parent)
            record.set_parent_id(parent);
        return backEnd.store.withRecords(
            [&](devserver::Records& records) { return int(records.insert(kTenant, "folder", record)); });
    }
    // A document with bytes, or (withBytes false) one whose download fails.
    int document(int folderId, const std::string& name, const std::string& ext, const QByteArray& bytes,
                 bool withBytes = true, const char* type = nullptr) {
        document::ProtoDocument record;
        record.set_name(name);
        record.set_ending(ext);
        record.set_folder_id(folderId);
        record.set_document_tenant_id(kTenant);
        if (type)
            record.set_type(type);
        // The record goes in first because its id is the key under which the bytes are stored.
        // Without bytes the document is still listed, but its download fails.
        const int id = backEnd.store.withRecords([&](devserver::Records& records) {
            return int(records.insert(kTenant, devserver::FileTransfers::documentKind, record));
        });
        // Ends the run with qFatal because QVERIFY returns without a value and so cannot be used
        // in a function that returns an int.
        if (withBytes && !backEnd.transfers.putBytes(kTenant, id, bytes))
            qFatal("cannot seed bytes");
        return id;
    }

    // Exports and waits for the final notice.
    AppMessage exportInto(int folderId, const QString& path) {
        // Only the id is filled in. The directory name expected later, such as Akten, therefore
        // has to come from the folder records on the server.
        DocumentFolder folder;
        folder.folderId = folderId;
        scope.read(folderActionsProvider).exportFolder(folder, path, kTenant);
        // Waiting runs the event loop, which lets the export proceed. Info messages count as
        // progress; the first other type at the end of the list is taken as the final notice.
        if (!QTest::qWaitFor(
                [&] {
                    const auto all = scope.read(appMessageBusProvider).state();
                    return !all.isEmpty() && all.last().type != AppMessageType::info;
                },
                60000))
            qFatal("the export did not finish");
        return scope.read(appMessageBusProvider).state().last();
    }

    // Every entry below dir, relative, with the content of files; links as
    // "-> target".
    QMap<QString, QByteArray> tree(const QString& dir) const {
        // A map sorts by path, so comparisons do not depend on the order in which the file system
        // lists entries.
        QMap<QString, QByteArray> out;
        // Hidden and system entries are included so that leftover staged files and broken links
        // show up. Links are not followed, so nothing behind them is listed.
        QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo entry = it.fileInfo();
            const QString relative = QDir(dir).relativeFilePath(entry.filePath());
            // Has to come before the directory check, since isDir follows a link and would report
            // a linked directory as a real one.
            if (entry.isSymLink()) {
                out.insert(relative, "-> " + entry.symLinkTarget().toUtf8());
            } else if (entry.isDir()) {
                // The trailing slash keeps a directory named Plan.pdf distinct from a file of that
                // name.
                out.insert(relative + u"/"_qs, {});
            } else {
                QFile file(entry.filePath());
                file.open(QIODevice::ReadOnly);
                out.insert(relative, file.readAll());
            }
        }
        return out;
    }
};

} // namespace

class DocumentExportTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode points the standard paths at separate locations, away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Server names become one plain name each that stays where it is put.
    void safeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        // Names with nothing usable left get the fallback. Forbidden characters are replaced one
        // for one instead of dropped, so "<>|" further down becomes three underscores and needs no
        // fallback.
        QTest::newRow("parent") << u".."_qs << u"Unbenannt"_qs;
        QTest::newRow("current") << u"."_qs << u"Unbenannt"_qs;
        QTest::newRow("blanks") << u"  \t "_qs << u"Unbenannt"_qs;
        QTest::newRow("device") << u"CON"_qs << u"CON_"_qs;
        // Windows reserves device names whatever their case or extension, so the underscore goes
        // before the point: nul_.txt, not nul.txt_.
        QTest::newRow("device with extension") << u"nul.txt"_qs << u"nul_.txt"_qs;
        QTest::newRow("separator") << u"a/b"_qs << u"a_b"_qs;
        QTest::newRow("backslash and colon") << u"C:\\x"_qs << u"C__x"_qs;
        QTest::newRow("trailing point") << u"x."_qs << u"x"_qs;
        QTest::newRow("white space") << u" Sitzung \t vom  Mai "_qs << u"Sitzung vom Mai"_qs;
        QTest::newRow("forbidden only") << u"<>|"_qs << u"___"_qs;
        QTest::newRow("control") << u"a\u0001b"_qs << u"a_b"_qs;
    }
    void safeNames() {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(Service::safeName(name), safe);
    }

    void aLongNameIsCutKeepingItsExtension() {
        // The limit counts UTF-8 bytes, not characters: 300 times ä is already 600 bytes. The
        // ending check shows that the cut falls between whole characters and before the extension.
        const QString safe = Service::safeName(QString(300, u'ä') + u".pdf"_qs);
        QVERIFY(safe.toUtf8().size() <= 200);
        QVERIFY(safe.endsWith(u"ä.pdf"_qs));
    }

    void documentFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("file");
        QTest::newRow("name and ending") << u"Bericht"_qs << u"pdf"_qs << u"Bericht.pdf"_qs;
        // The ending is compared without regard to case, so no second one is added and the name
        // keeps its own spelling.
        QTest::newRow("ending already there") << u"Bericht.PDF"_qs << u"pdf"_qs << u"Bericht.PDF"_qs;
        QTest::newRow("ending with point") << u"Liste"_qs << u".csv"_qs << u"Liste.csv"_qs;
        QTest::newRow("no name") << u"  "_qs << u"pdf"_qs << u"Dokument_42.pdf"_qs;
        // Each slash becomes an underscore and so does the leading point, giving one plain name
        // that is neither hidden nor a path. An empty ending adds no point.
        QTest::newRow("a path as name") << u"../../etc/passwd"_qs << u""_qs << u"_._.._etc_passwd"_qs;
    }
    void documentFileNames() {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, file);
        DocumentModel d;
        d.id = 42;
        d.name = name;
        d.ext = ext;
        QCOMPARE(Service::documentFileName(d), file);
    }

    // A whole tree: equal names are numbered, nothing in the target is
    // overwritten or written through, a directory with a document's name
    // does not block it, siblings of one safe name share a directory and
    // templates stay on the server.
    void aFolderTreeIsWrittenBesideWhatIsThere() {
        ExportFixture f;
        const int root = f.folder("Akten", 0);
        const int a = f.folder("Protokolle", root);
        const int b = f.folder("Protokolle", root);
        const int c = f.folder("a/b", a);
        for (int i = 0; i < 3; ++i)
            f.document(root, "Brief", "txt", "brief " + QByteArray::number(i));
        f.document(root, "Notiz", "txt", "neu");
        f.document(root, "Plan", "pdf", "plan");
        f.document(root, "Vorlage", "docx", "vorlage", true, "template");
        f.document(a, "Mai", "txt", "mai");
        f.document(b, "Mai", "txt", "mai b");
        f.document(c, "tief", "txt", "tief");

        // What the user had there before.
        const QString akten = f.disk.filePath(u"Akten"_qs);
        // This also creates Akten itself, which the file and the link below need. The directory
        // takes the name the Plan document would get.
        QDir().mkpath(akten + u"/Plan.pdf"_qs);
        QFile old(akten + u"/Notiz.txt"_qs);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("alt") == 3);
        old.close();
        // A link to a directory outside the target; following it would put the Protokolle
        // documents there.
        QVERIFY(QFile::link(f.outside.path(), akten + u"/Protokolle"_qs));

        // The blanks at the end must be trimmed, as the tree is expected in the directory without
        // them.
        const AppMessage notice = f.exportInto(root, f.disk.path() + u"  "_qs);
        QCOMPARE(notice.type, AppMessageType::success);
        QCOMPARE(notice.title, std::optional(u"Export abgeschlossen"_qs));
        // Three Brief, one Notiz, one Plan, two Mai and one tief make 8. The template is neither
        // counted nor reported as an error.
        QCOMPARE(notice.text, u"8 Datei(en) exportiert."_qs);

        // An existing real directory such as Akten is reused, while the link Protokolle is passed
        // over for "Protokolle (1)". Both server folders of that name end up there, so the second
        // Mai.txt becomes "Mai (1).txt".
        const QMap<QString, QByteArray> expected{
            {u"Akten/"_qs, {}},
            {u"Akten/Brief.txt"_qs, "brief 0"},
            {u"Akten/Brief (1).txt"_qs, "brief 1"},
            {u"Akten/Brief (2).txt"_qs, "brief 2"},
            {u"Akten/Notiz.txt"_qs, "alt"},
            {u"Akten/Notiz (1).txt"_qs, "neu"},
            {u"Akten/Plan.pdf/"_qs, {}},
            {u"Akten/Plan (1).pdf"_qs, "plan"},
            {u"Akten/Protokolle"_qs, "-> " + f.outside.path().toUtf8()},
            {u"Akten/Protokolle (1)/"_qs, {}},
            {u"Akten/Protokolle (1)/Mai.txt"_qs, "mai"},
            {u"Akten/Protokolle (1)/Mai (1).txt"_qs, "mai b"},
            {u"Akten/Protokolle (1)/a_b/"_qs, {}},
            {u"Akten/Protokolle (1)/a_b/tief.txt"_qs, "tief"},
        };
        QCOMPARE(f.tree(f.disk.path()), expected);
        QVERIFY(f.tree(f.outside.path()).isEmpty());
    }

    // A list whose parents form a cycle still ends, each folder once.
    void aCyclicFolderListEnds() {
        QList<DocumentFolder> folders;
        // Pairs of id and parent: 1, 2 and 3 form the cycle, and 4 hangs below 2.
        for (const auto& [id, parent] : QList<QPair<int, int>>{{1, 3}, {2, 1}, {3, 2}, {4, 2}}) {
            DocumentFolder folder;
            folder.folderId = id;
            folder.parentId = parent;
            folders.append(folder);
        }
        QList<int> ids;
        for (const DocumentFolder& folder : Service::collectSubtree(folders, 2))
            ids.append(folder.folderId);
        // Breadth first from 2: its children 3 and 4, then 1 below 3. The child of 1 is 2 again,
        // which is already taken, so the walk stops. An unknown start id gives an empty list.
        QCOMPARE(ids, (QList<int>{2, 3, 4, 1}));
        QVERIFY(Service::collectSubtree(folders, 99).isEmpty());
    }

    // A download that fails leaves no file, staged or final, and one error.
    void aFailedDownloadLeavesNoFile() {
        ExportFixture f;
        const int root = f.folder("Leer", 0);
        // Seeded without bytes, and ahead of the good document, so the export has to carry on
        // after the failure.
        f.document(root, "fehlt", "pdf", {}, false);
        f.document(root, "da", "txt", "da");
        const AppMessage notice = f.exportInto(root, f.disk.path());
        QCOMPARE(notice.type, AppMessageType::warning);
        QCOMPARE(notice.title, std::optional(u"Export abgeschlossen mit Fehlern"_qs));
        QCOMPARE(notice.text, u"1 Datei(en) exportiert, 1 Fehler."_qs);
        QCOMPARE(f.tree(f.disk.path()),
                 (QMap<QString, QByteArray>{{u"Leer/"_qs, {}}, {u"Leer/da.txt"_qs, "da"}}));
    }

    // Folders that cannot be loaded end the export before anything is
    // written, as a warning with one error.
    void anUnloadableFolderListEndsAtOnce() {
        ExportFixture f;
        const int root = f.folder("Akten", 0);
        // Replaces the answer to the folder query with an error, although the folder itself exists
        // in the store.
        f.backEnd.store.onQueryStream(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                                      [](devserver::Records&, const devserver::StoreCall&) {
                                          return devserver::StoreAnswer::error(
                                              communicator::SYSTEM_UNAVAILABLE, "Wartung");
                                      });
        const AppMessage notice = f.exportInto(root, f.disk.path());
        QCOMPARE(notice.title, std::optional(u"Export abgeschlossen mit Fehlern"_qs));
        QCOMPARE(notice.text, u"0 Datei(en) exportiert, 1 Fehler."_qs);
        // Not even the top directory Akten may have been created.
        QVERIFY(f.tree(f.disk.path()).isEmpty());
    }

    // A directory that cannot be made (here: its path grows past what the
    // system allows) costs its folder an error entry, and the folders and
    // documents after it are still written.
    void aDirectoryThatCannotBeMadeIsSkipped() {
        ExportFixture f;
        const int root = f.folder("Akten", 0);
        int parent = root;
        // Each name has 191 or 192 characters, short enough to escape the 200 byte cut. Thirty
        // levels add up to more than 5,700 characters, beyond the 4096 byte path limit of Linux.
        for (int level = 0; level < 30; ++level)
            parent = f.folder(std::string(190, 'x') + std::to_string(level), parent);
        f.document(parent, "zu tief", "txt", "tief");
        const int sibling = f.folder("Zuletzt", root);
        f.document(sibling, "erreicht", "txt", "da");
        const AppMessage notice = f.exportInto(root, f.disk.path());
        QCOMPARE(notice.type, AppMessageType::warning);
        // Only the start is compared, because the level at which the path grows too long, and with
        // it the number of errors, can vary with the system and the temporary directory.
        QVERIFY2(notice.text.startsWith(u"1 Datei(en) exportiert, "_qs), qPrintable(notice.text));
        QFile reached(f.disk.filePath(u"Akten/Zuletzt/erreicht.txt"_qs));
        QVERIFY(reached.open(QIODevice::ReadOnly));
        QCOMPARE(reached.readAll(), QByteArray("da"));
    }

    void aBlankTargetDoesNothing() {
        ExportFixture f;
        DocumentFolder folder;
        folder.folderId = f.folder("Akten", 0);
        // Called directly, since exportInto would wait for a notice that is not expected here and
        // then abort the run.
        f.scope.read(folderActionsProvider).exportFolder(folder, u"  "_qs, kTenant);
        // Gives queued work a chance to run, so that a wrongly started export could show itself in
        // the checks below.
        QCoreApplication::processEvents();
        QVERIFY(f.scope.read(appMessageBusProvider).state().isEmpty());
        QVERIFY(f.net.requestsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT).empty());
    }
};

ORV_TEST_MAIN(DocumentExportTest)

} // namespace tst_document_export

#include "tst_document_export.moc"
