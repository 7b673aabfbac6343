/*
 * Checks a disk store for local copies of documents: which file name and folder a copy gets, the
 * sync record kept beside it in metadata.json, and the state worked out by comparing the copy's
 * content hash and the server's change time with that record. Each test drives the fixture's
 * manager, mostly through blocking wrappers around calls that report by callback, and then reads
 * the folder back from disk. A thread through most tests is that bytes differing from the recorded
 * hash are not overwritten or deleted unless the caller discards them explicitly. The _data slots
 * feed rows to the test of the same name, and each row runs between init() and cleanup().
 */
#include <QtTest>

#include "modules/document/services/helpers/document_path_helper.h"
#include "support/meta_types.h"
#include "support/test_main.h"
#include "working_copy_fixture.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_working_copy_store {

using OptText = std::optional<QString>;

} // namespace tst_working_copy_store

namespace tst_working_copy_store {

class WorkingCopyStoreTest : public QObject {
    Q_OBJECT

private:
    // Replaced for each test row, so rows may reuse document ids without seeing one another's
    // copies. It must stay alive until cleanup() has compared the snapshots.
    std::unique_ptr<WorkingCopyFixture> f;

private slots:
    // Qt Test runs this before each test function and again before each data row.
    void init() { f = std::make_unique<WorkingCopyFixture>(); }
    // Whatever a test did, nothing outside the store changed.
    void cleanup() {
        // Works on what is on disk, so it has to come before the reset. When the comparison fails,
        // QCOMPARE returns from here at once and the reset is skipped; the next init() then
        // replaces the fixture.
        QCOMPARE(f->snapshotOutsideStore(), f->before);
        f.reset();
    }

    void fileNames_data() {
        QTest::addColumn<OptText>("name");
        QTest::addColumn<OptText>("ext");
        QTest::addColumn<QString>("expected");
        // An absent value and a blank one are separate inputs that must give the same result: both
        // fall back to "document" for the name, and both leave the extension off.
        const OptText none;
        QTest::newRow("absent name") << none << OptText(u"pdf"_qs) << u"document.pdf"_qs;
        QTest::newRow("blanks only") << OptText(u"  \t "_qs) << OptText(u"pdf"_qs) << u"document.pdf"_qs;
        // The colon and the question mark each become an underscore, while the blank between them
        // stays. The extension may come with its own dot, which is not doubled, and its upper case
        // is kept.
        QTest::newRow("forbidden characters")
            << OptText(u"Budget 2024: draft?"_qs) << OptText(u".XLSX"_qs) << u"Budget 2024_ draft_.XLSX"_qs;
        // The name already ends with the extension when letter case is ignored, so nothing is
        // appended and the name keeps its own spelling.
        QTest::newRow("ends with extension")
            << OptText(u"Report.DOCX"_qs) << OptText(u"docx"_qs) << u"Report.DOCX"_qs;
        QTest::newRow("no extension") << OptText(u"Minutes"_qs) << none << u"Minutes"_qs;
        QTest::newRow("blank extension") << OptText(u"Minutes"_qs) << OptText(u"  "_qs) << u"Minutes"_qs;
        QTest::newRow("white space runs") << OptText(u"a  \t b"_qs) << OptText(u"txt"_qs) << u"a b.txt"_qs;
        // The two dot names mean folders to a file system, so they count as no name at all.
        QTest::newRow("dot dot") << OptText(u".."_qs) << none << u"document"_qs;
        QTest::newRow("dot") << OptText(u"."_qs) << OptText(u"pdf"_qs) << u"document.pdf"_qs;
        QTest::newRow("slash") << OptText(u"a/b"_qs) << OptText(u"txt"_qs) << u"a_b.txt"_qs;
        // Two rules act together: each backslash turns into an underscore, giving .._.._x, and
        // then the leading dot does too, giving _._.._x. The result is a single path segment that
        // cannot climb out of the folder.
        QTest::newRow("climbing backslashes") << OptText(u"..\\..\\x"_qs) << none << u"_._.._x"_qs;
        // Windows reserves such device names even when an extension follows, so the underscore has
        // to go onto the part before the first dot. That is why lpt9.tar with gz becomes
        // lpt9_.tar.gz and not lpt9.tar_.gz.
        QTest::newRow("reserved device") << OptText(u"CON"_qs) << OptText(u"txt"_qs) << u"CON_.txt"_qs;
        QTest::newRow("reserved in name")
            << OptText(u"lpt9.tar"_qs) << OptText(u"gz"_qs) << u"lpt9_.tar.gz"_qs;
        QTest::newRow("not reserved") << OptText(u"CONSOLE"_qs) << OptText(u"txt"_qs) << u"CONSOLE.txt"_qs;
        QTest::newRow("control character") << OptText(u"x\u0001y"_qs) << OptText(u"txt"_qs) << u"x_y.txt"_qs;
        QTest::newRow("delete character") << OptText(u"x\u007Fy"_qs) << none << u"x_y"_qs;
        // Files with a leading dot are left out by the folder scan, see scan(), so a copy saved
        // under such a name would not be listed.
        QTest::newRow("hidden") << OptText(u".profile"_qs) << none << u"_profile"_qs;
        // Only the pair of tilde and dollar sign at the start is changed, since the scan passes
        // over files named like that as lock files. A tilde alone, as in the next row, is kept.
        QTest::newRow("lock file look-alike")
            << OptText(u"~$Budget"_qs) << OptText(u"xlsx"_qs) << u"_$Budget.xlsx"_qs;
        QTest::newRow("tilde alone") << OptText(u"~Budget"_qs) << OptText(u"xlsx"_qs) << u"~Budget.xlsx"_qs;
        QTest::newRow("trailing dot") << OptText(u"Report."_qs) << none << u"Report"_qs;
        QTest::newRow("trailing dots and blanks in extension")
            << OptText(u"Report"_qs) << OptText(u"pdf. ."_qs) << u"Report.pdf"_qs;
        // The limit counts UTF-8 bytes of the whole name, extension included. Here 195 letters
        // plus the 5 bytes of .docx make 200; in the next row 98 umlauts of 2 bytes each plus the
        // 4 bytes of .pdf make 200 again. The base is shortened, not the extension, and no umlaut
        // is cut in half.
        QTest::newRow("300 characters")
            << OptText(QString(300, u'a')) << OptText(u"docx"_qs) << QString(195, u'a') + u".docx"_qs;
        QTest::newRow("300 umlauts") << OptText(QString(300, u'ä')) << OptText(u"pdf"_qs)
                                     << QString(98, u'ä') + u".pdf"_qs;
    }

    void fileNames() {
        QFETCH(OptText, name);
        QFETCH(OptText, ext);
        QFETCH(QString, expected);
        const QString built = DocumentPathHelper::buildFileName(name, ext);
        QCOMPARE(built, expected);
        // Measured in bytes and not in QString length, because an umlaut is one QChar but two
        // bytes.
        QVERIFY(built.toUtf8().size() <= DocumentPathHelper::maxFileNameBytes);

        // Whatever the name, the copy lands in its own document folder.
        const DocumentModel d = WorkingCopyFixture::document(41, name, ext);
        // Goes through the store as well, so that the helper's answer is also known to be a name
        // the file system accepts and one the manager uses unchanged.
        const Result<QString> saved = f->save(d, "bytes", std::nullopt);
        // The message argument may be evaluated even when the check passes, so a successful result
        // must not be asked for its error text.
        QVERIFY2(saved, qPrintable(saved ? QString() : saved.errorMessage()));
        QCOMPARE(QFileInfo(saved.value()).absolutePath(), f->folderOf(d));
        QCOMPARE(QFileInfo(saved.value()).fileName(), expected);
        // Looking the copy up again builds the name from the same record, so it must arrive at the
        // very path the save returned.
        QCOMPARE(f->manager.getIfExists(d).value(), std::optional<QString>(saved.value()));
    }

    void pathHelpers() {
        // Backslashes separate here, also doubled ones, and one at the end is ignored. Forward
        // slashes do not, so a/b/c comes back whole, and a path of separators alone has no file
        // name.
        QCOMPARE(DocumentPathHelper::fileNameFromPath(u"C:\\a\\\\b.txt\\"_qs), OptText(u"b.txt"_qs));
        QCOMPARE(DocumentPathHelper::fileNameFromPath(u"a/b/c"_qs), OptText(u"a/b/c"_qs));
        QCOMPARE(DocumentPathHelper::fileNameFromPath(u"\\\\"_qs), OptText());
        using Pair = QPair<QString, QString>;
        // The split is at the last dot. A dot at the very start does not begin an extension, so
        // .profile stays in one piece, and a dot at the very end is dropped and leaves the
        // extension empty.
        QCOMPARE(DocumentPathHelper::splitFileName(u"a.tar.gz"_qs), Pair(u"a.tar"_qs, u"gz"_qs));
        QCOMPARE(DocumentPathHelper::splitFileName(u".profile"_qs), Pair(u".profile"_qs, QString()));
        QCOMPARE(DocumentPathHelper::splitFileName(u"end."_qs), Pair(u"end"_qs, QString()));
        QCOMPARE(DocumentPathHelper::splitFileName(u"plain"_qs), Pair(u"plain"_qs, QString()));
        // Names match whatever their letter case, as DESKTOP.INI shows, and ._x stands for a
        // prefix rather than a full name. Being hidden is not enough to be skipped: .profile is
        // not a system file.
        for (const char* skipped : {".DS_Store", "Thumbs.db", "DESKTOP.INI", "._x"})
            QVERIFY2(DocumentPathHelper::shouldSkipSystemFile(QString::fromLatin1(skipped)), skipped);
        QVERIFY(!DocumentPathHelper::shouldSkipSystemFile(u".profile"_qs));
    }

    void trackAndUserFolders_data() {
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("folder");
        // Four tracks share two folders: staging and dev keep their copies under test, beta and
        // stable under prod. A wrong mapping would mix copies of documents that have the same ids
        // on different servers.
        QTest::newRow("staging") << u"staging"_qs << u"test"_qs;
        QTest::newRow("dev") << u"dev"_qs << u"test"_qs;
        QTest::newRow("beta") << u"beta"_qs << u"prod"_qs;
        QTest::newRow("stable") << u"stable"_qs << u"prod"_qs;
    }

    void trackAndUserFolders() {
        QFETCH(QString, track);
        QFETCH(QString, folder);
        const QString app = f->root.filePath(u"app"_qs);
        const bool test = AppEnv::isTestServer(AppEnv::parseTrack(track));
        // Managers of their own instead of the fixture's, because track and user are part of the
        // configuration. Both use the same application folder, so only the user part of the path
        // keeps them apart.
        LocalDocumentManager mine(WorkingCopyFixture::config(app, test, 7));
        LocalDocumentManager other(WorkingCopyFixture::config(app, test, 8));
        const DocumentModel d = WorkingCopyFixture::document(5, u"Plan"_qs, u"pdf"_qs, 12);
        QCOMPARE(mine.getDocumentFile(d).value(),
                 app + u"/LocalDocuments/"_qs + folder + u"/user_7/tenant_12/doc_5/Plan.pdf"_qs);
        // Another user of the same computer account sees none of it.
        QCOMPARE(other.getDocumentFile(d).value(),
                 app + u"/LocalDocuments/"_qs + folder + u"/user_8/tenant_12/doc_5/Plan.pdf"_qs);

        LocalDocumentStoreConfig nobody = WorkingCopyFixture::config(app, test);
        // The user id is a function and not a fixed value. When it yields no id, asking for a path
        // must fail, since a path without a user folder would be shared by everyone on the
        // computer.
        nobody.userId = [] { return std::optional<int>(); };
        QVERIFY(!LocalDocumentManager(nobody).getDocumentFile(d));
    }

    void metadataRoundTrip_data() {
        QTest::addColumn<QByteArray>("json");
        // Times keep the precision they came with: .120 is written with three digits and .000250
        // with six. Cutting the second one to milliseconds would already break the comparison of
        // bytes.
        QTest::newRow("all values") << QByteArray(
            R"({"tenantId":3,"documentId":44,"serverChangedAtUtc":"2024-03-05T08:15:00.120Z",)"
            R"("localChangedAtUtc":"2024-03-05T08:15:01.000250Z","localSyncedHash":"ab12"})");
        // Unset times and an unset hash are written out as null, whereas the file name fields and
        // the signature are left out altogether when they hold nothing. The rows depend on that
        // difference, since the text must come back byte for byte.
        QTest::newRow("nulls") << QByteArray(
            R"({"tenantId":3,"documentId":44,"serverChangedAtUtc":null,"localChangedAtUtc":null,"localSyncedHash":null})");
        // The tracked file's name and its name before a rename, when known.
        QTest::newRow("tracked file") << QByteArray(
            R"({"tenantId":3,"documentId":44,"serverChangedAtUtc":null,"localChangedAtUtc":null,)"
            R"("localSyncedHash":"ab12","fileName":"Memo.docx","previousFileName":"Brief.docx"})");
        // With the tracked file as it was when it took its name, to the
        // nanosecond (beyond what a JSON number holds).
        QTest::newRow("renamed file's signature") << QByteArray(
            R"({"tenantId":3,"documentId":44,"serverChangedAtUtc":null,"localChangedAtUtc":null,)"
            R"("localSyncedHash":"ab12","fileName":"Memo.docx","previousFileName":"Brief.docx",)"
            R"("renamedFileSignature":"1 5 1709626500120000123 1709626501000000789 18446744073709551615"})");
    }

    void metadataRoundTrip() {
        QFETCH(QByteArray, json);
        const Result<LocalDocumentMetadata> read = LocalDocumentMetadata::fromJsonBytes(json);
        QVERIFY(read);
        // Compares text, so key order, spacing and number formatting count too. The signature
        // travels as a string because its parts, up to 18446744073709551615, the largest unsigned
        // 64-bit number, would lose digits in a double.
        QCOMPARE(read.value().toJsonBytes(), json);

        // Through the store and back, replacing what was there.
        const DocumentModel d = WorkingCopyFixture::document(44, u"x"_qs, {}, 3);
        QVERIFY(f->manager.saveMetadata(d, read.value()));
        QCOMPARE(WorkingCopyFixture::read(f->folderOf(d) + u"/metadata.json"_qs), json);
        QCOMPARE(f->manager.readMetadata(d).value(), std::optional(read.value()));
        // A record can be stored while the folder holds no copy, and the staging file used to
        // write it must be gone afterwards.
        QCOMPARE(WorkingCopyFixture::filesIn(f->folderOf(d)), QStringList{u"metadata.json"_qs});
    }

    void metadataRejects_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("{\"tenantId\":");
        QTest::newRow("array") << QByteArray("[1,2]");
        // Nothing is converted on reading: text is not taken for a number, 3.5 is not rounded to
        // an id, and a number is not taken for a time, hash or name. A record that is misread
        // could make an edited copy look synced.
        QTest::newRow("id as text") << QByteArray(R"({"tenantId":"3","documentId":4})");
        QTest::newRow("fractional id") << QByteArray(R"({"tenantId":3.5,"documentId":4})");
        QTest::newRow("time as number")
            << QByteArray(R"({"tenantId":3,"documentId":4,"serverChangedAtUtc":5})");
        QTest::newRow("time not a date")
            << QByteArray(R"({"tenantId":3,"documentId":4,"localChangedAtUtc":"soon"})");
        QTest::newRow("hash as number")
            << QByteArray(R"({"tenantId":3,"documentId":4,"localSyncedHash":12})");
        QTest::newRow("file name as number") << QByteArray(R"({"tenantId":3,"documentId":4,"fileName":7})");
        QTest::newRow("file signature as number")
            << QByteArray(R"({"tenantId":3,"documentId":4,"renamedFileSignature":7})");
        // Has five parts like a valid signature, but the third is not a number, so counting the
        // parts alone would not reject it.
        QTest::newRow("file signature not one")
            << QByteArray(R"({"tenantId":3,"documentId":4,"renamedFileSignature":"1 5 x 7 9"})");
    }

    void metadataRejects() {
        QFETCH(QByteArray, json);
        QVERIFY(!LocalDocumentMetadata::fromJsonBytes(json));
        const DocumentModel d = WorkingCopyFixture::document(4, u"x"_qs, {}, 3);
        // Written past the manager, which would not produce such text. Reading it has to be an
        // error and not "no record", because the two are told apart by callers; compare
        // readMetadataOfNewFolder().
        WorkingCopyFixture::write(f->folderOf(d) + u"/metadata.json"_qs, json);
        QVERIFY(!f->manager.readMetadata(d));
    }

    void readMetadataOfNewFolder() {
        const DocumentModel d = WorkingCopyFixture::document(9, u"x"_qs);
        // The path is spelled out, so the check for absence does not depend on what folderOf()
        // does. The fixture's user is 7 and documents belong to tenant 1 unless told otherwise.
        QVERIFY(!QFileInfo::exists(f->root.filePath(u"app/LocalDocuments/test/user_7/tenant_1/doc_9"_qs)));
        // Two layers: the result succeeds, and the optional inside it is empty. A missing record
        // is a normal answer.
        QCOMPARE(f->manager.readMetadata(d).value(), std::nullopt);
        // Reading has a side effect here: it creates the document's folder, parents included.
        QVERIFY(QFileInfo(f->root.filePath(u"app/LocalDocuments/test/user_7/tenant_1/doc_9"_qs)).isDir());
    }

    void saveWritesCopyAndMetadata() {
        const DocumentModel d = WorkingCopyFixture::document(12, u"Minutes"_qs, u"docx"_qs);
        const Result<QString> saved = f->save(d, "version one", instant("2024-03-05T08:15:00.000Z"));
        QVERIFY(saved);
        QCOMPARE(WorkingCopyFixture::read(saved.value()), QByteArray("version one"));
        const LocalDocumentMetadata metadata = *f->manager.readMetadata(d).value();
        QCOMPARE(metadata.tenantId, 1);
        QCOMPARE(metadata.documentId, 12);
        // The hash is taken over the bytes saved. Later checks compare the file with it to tell
        // whether the user has edited the copy.
        QCOMPARE(metadata.localSyncedHash, OptText(WorkingCopyFixture::sha("version one")));
        QCOMPARE(metadata.serverChangedAtUtc, std::optional(instant("2024-03-05T08:15:00Z")));
        // Compared in milliseconds, since QDateTime holds nothing finer while the record can carry
        // microseconds.
        QCOMPARE(metadata.localChangedAtUtc->toMSecsSinceEpoch(),
                 QFileInfo(saved.value()).lastModified().toMSecsSinceEpoch());
        // No temporary file stays behind.
        QCOMPARE(WorkingCopyFixture::filesIn(f->folderOf(d)),
                 (QStringList{u"Minutes.docx"_qs, u"metadata.json"_qs}));
        // The manager answers through a callback bound to a context object. The await helper hands
        // both in and returns the answer, so the test reads as if the call were synchronous.
        const Result<QString> hash = WorkingCopyFixture::await<Result<QString>>(
            [&](QObject* c, Callback<Result<QString>> done) { f->manager.fileHash(saved.value(), c, done); });
        QCOMPARE(hash.value(), WorkingCopyFixture::sha("version one"));

        // A synced copy may be replaced by the next download, also under a new name.
        const Result<QString> again =
            f->save(d.copyWith({.name = u"Protokoll"_qs}), "version two", instant("2024-03-06T08:00:00Z"));
        QVERIFY(again);
        // The copy under the earlier name is gone and not left beside the new one. That is allowed
        // because its bytes still matched the recorded hash, so no edits went with it.
        QCOMPARE(WorkingCopyFixture::filesIn(f->folderOf(d)),
                 (QStringList{u"Protokoll.docx"_qs, u"metadata.json"_qs}));
    }

    // A finished download: moved in when its hash comes along and the file
    // is still the one hashed, else copied and hashed on the way; either way
    // the sync record holds the hash of what the copy holds.
    void saveFromFile_data() {
        QTest::addColumn<bool>("withHash");
        QTest::addColumn<bool>("changedSinceHashed");
        QTest::addColumn<bool>("moved");
        QTest::newRow("no hash: copied") << false << false << false;
        QTest::newRow("hashed: moved") << true << false << true;
        QTest::newRow("changed since hashed: copied") << true << true << false;
    }

    void saveFromFile() {
        QFETCH(bool, withHash);
        QFETCH(bool, changedSinceHashed);
        QFETCH(bool, moved);
        const QString source = f->root.filePath(u"download.part"_qs);
        // 3145745 bytes: 17 more than three MiB, so a copy made in blocks of a KiB or MiB has to
        // deal with a short last block.
        QByteArray big(3 * 1024 * 1024 + 17, 'z');
        WorkingCopyFixture::write(source, big);
        LocalDocumentManager::Download download{source};
        if (withHash) {
            // Hash and signature are taken of the same state of the file. The signature is what
            // later allows the hash to be used without reading the bytes again.
            download.sha256 = WorkingCopyFixture::sha(big);
            download.signature = FileSignature::of(source);
        }
        if (changedSinceHashed) {
            // Of the same size, so that only a look at the file tells.
            big.fill('y');
            // Now the hash handed over belongs to the z bytes while the file holds y bytes. If the
            // save relied on it, the record would not match its own copy, and an untouched copy
            // would look edited.
            WorkingCopyFixture::write(source, big);
        }
        const DocumentModel d = WorkingCopyFixture::document(13, u"Big"_qs, u"bin"_qs);
        // The steps as they happen, with what the copy's name held then.
        QStringList steps;
        // The hook captures these locals by reference but lives in the fixture, which outlasts
        // this function. It is therefore emptied right after the save and ahead of the first
        // check, since a failing check returns early.
        QByteArray placedAtRecord;
        *f->stepHook = [&](WorkingCopyStep step, const QString& folder) {
            steps.append(workingCopyStepName(step));
            // Looks at the copy at the very moment the record takes its place. Checking after the
            // save would show just the final state and not whether the order was right.
            if (step == WorkingCopyStep::metadataPlaced)
                placedAtRecord = WorkingCopyFixture::read(folder + u"/Big.bin"_qs);
            return true;
        };
        const Result<QString> saved =
            WorkingCopyFixture::await<Result<QString>>([&](QObject* c, Callback<Result<QString>> done) {
                f->manager.saveDocumentFromFile(d, download, std::nullopt, c, done);
            });
        *f->stepHook = {};
        QVERIFY(saved);
        // Durable before the record names it: the bytes are forced to disk
        // before they take the copy's name, and that name before the sync
        // record is placed. (The seams show the order of the flushes, not
        // that a disk kept them.)
        QCOMPARE(steps,
                 (QStringList{u"checked"_qs, u"bytesStaged"_qs, u"bytesFlushed"_qs, u"metadataStaged"_qs,
                              u"bytesPlaced"_qs, u"folderFlushed"_qs, u"metadataPlaced"_qs}));
        QCOMPARE(placedAtRecord, big);
        QCOMPARE(WorkingCopyFixture::read(saved.value()), big);
        QCOMPARE(f->manager.readMetadata(d).value()->localSyncedHash, OptText(WorkingCopyFixture::sha(big)));
        // Moving uses up the source, copying leaves it where it was.
        QCOMPARE(QFileInfo::exists(source), !moved);
        // An equal file id shows that this is the same file under another name. Equal bytes alone
        // would also be found after a copy.
        if (moved)
            QCOMPARE(FileSignature::of(saved.value()).fileId, download.signature.fileId);
        QCOMPARE(WorkingCopyFixture::filesIn(f->folderOf(d)),
                 (QStringList{u"Big.bin"_qs, u"metadata.json"_qs}));
        // The source lies outside the store and is still there after a copy. It is removed and the
        // reference snapshot taken anew, so that cleanup() compares with the state this test
        // leaves behind.
        QFile::remove(source);
        f->before = f->snapshotOutsideStore();
    }

    // The state of a copy against the server's change time.
    void syncInfo_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("withMetadata");
        QTest::addColumn<bool>("withHash");
        QTest::addColumn<OptText>("serverTime");
        QTest::addColumn<orv::DocumentSyncState>("expected");
        // The copy is saved with 08:15:00.000 as the server's time. The other two values lie one
        // millisecond to either side, which pins down the comparison at its edge.
        const OptText same(u"2024-03-05T08:15:00.000Z"_qs);
        const OptText later(u"2024-03-05T08:15:00.001Z"_qs);
        const OptText earlier(u"2024-03-05T08:14:59.999Z"_qs);
        using S = DocumentSyncState;
        // Two questions decide the state: does the file's hash differ from the recorded one, and
        // is the server's time later than the recorded one? Neither gives synced, only the first
        // localNewer, only the second serverNewer, both conflict.
        QTest::newRow("same time, unchanged") << false << true << true << same << S::synced;
        QTest::newRow("no server time") << false << true << true << OptText() << S::synced;
        QTest::newRow("one ms later on server") << false << true << true << later << S::serverNewer;
        // Later is what counts, not different: a server time of 08:14:59.999 against a recorded
        // 08:15:00.000 does not call for a download.
        QTest::newRow("older server time") << false << true << true << earlier << S::synced;
        QTest::newRow("edited") << true << true << true << same << S::localNewer;
        QTest::newRow("edited and server later") << true << true << true << later << S::conflict;
        // Without a record nothing shows that the bytes are the server's, so the copy is treated
        // as edited, and with a server time given it is a conflict. A missing hash has the same
        // effect: the unchanged copy in the last row counts as edited.
        QTest::newRow("no metadata") << false << false << true << later << S::conflict;
        QTest::newRow("no metadata, no server time") << false << false << true << OptText() << S::localNewer;
        QTest::newRow("no hash") << false << true << false << same << S::localNewer;
    }

    void syncInfo() {
        QFETCH(bool, edit);
        QFETCH(bool, withMetadata);
        QFETCH(bool, withHash);
        QFETCH(OptText, serverTime);
        QFETCH(DocumentSyncState, expected);
        const DocumentModel d = WorkingCopyFixture::document(20, u"Plan"_qs);
        // Before any save there is no copy. The state then reads synced, so callers have to look
        // at the first member to learn whether a copy exists at all.
        QCOMPARE(f->syncInfo(d, std::nullopt).value(), (DocumentSyncInfo{false, DocumentSyncState::synced}));

        const QString file = f->save(d, "synced", instant("2024-03-05T08:15:00Z")).value();
        if (edit)
            WorkingCopyFixture::write(file, "edited");
        // Has to come before the removal below, because it reads the record and would find none
        // afterwards.
        if (!withHash) {
            LocalDocumentMetadata m = *f->manager.readMetadata(d).value();
            m.localSyncedHash = std::nullopt;
            QVERIFY(f->manager.saveMetadata(d, m));
        }
        if (!withMetadata)
            QVERIFY(QFile::remove(f->folderOf(d) + u"/metadata.json"_qs));
        const std::optional<AppInstant> server =
            serverTime ? std::optional(AppTime::parseInstant(*serverTime).value()) : std::nullopt;
        QCOMPARE(f->syncInfo(d, server).value(), (DocumentSyncInfo{true, expected}));
        QVERIFY(documentSyncStateName(expected).startsWith(u"DocumentSyncState."_qs));
    }

    // A copy still under an earlier name is the working copy, so its edits
    // count; the record's own name wins when both exist.
    void copyUnderEarlierName() {
        const DocumentModel d = WorkingCopyFixture::document(21, u"Old"_qs);
        const QString old = f->save(d, "synced", instant("2024-03-05T08:15:00Z")).value();
        const DocumentModel renamed = d.copyWith({.name = u"New"_qs});
        // The record now asks for New.docx, yet the lone file in the folder is still found under
        // its earlier name. Answering "no copy" would invite a download that ignores the edits
        // made there.
        QCOMPARE(f->manager.getIfExists(renamed).value(), std::optional(old));
        QCOMPARE(f->syncInfo(renamed, instant("2024-03-05T08:15:00Z")).value().state,
                 DocumentSyncState::synced);
        WorkingCopyFixture::write(old, "edited");
        // The file was edited and the server's time is a day past the recorded one, so both sides
        // changed. The different name has no part in the outcome.
        QCOMPARE(f->syncInfo(renamed, instant("2024-03-06T08:15:00Z")).value().state,
                 DocumentSyncState::conflict);
        // A download under the new name would drop the edits: refused.
        QVERIFY(!f->save(renamed, "server", instant("2024-03-06T08:15:00Z")));
        QCOMPARE(WorkingCopyFixture::read(old), QByteArray("edited"));
    }

    void scan() {
        using S = DocumentSyncState;
        const auto save = [&](int id, const QByteArray& bytes) {
            return f
                ->save(WorkingCopyFixture::document(id, u"F%1"_qs.arg(id)), bytes,
                       instant("2024-03-05T08:15:00Z"))
                .value();
        };
        save(1, "synced");
        WorkingCopyFixture::write(save(2, "synced"), "edited");
        const QString three = save(3, "synced");
        // From here on the folders are damaged by hand. Losing the record, as here, or having it
        // unreadable, as in the next one, must not end the scan or hide the copy: both are
        // reported as localNewer.
        QVERIFY(QFile::remove(QFileInfo(three).absolutePath() + u"/metadata.json"_qs));
        const QString four = save(4, "synced");
        WorkingCopyFixture::write(QFileInfo(four).absolutePath() + u"/metadata.json"_qs, "{broken");
        // Two files: the newer one is the working copy.
        const QString five = save(5, "synced");
        const QString older = QFileInfo(five).absolutePath() + u"/older.txt"_qs;
        WorkingCopyFixture::write(older, "other");
        QFile olderFile(older);
        QVERIFY(olderFile.open(QIODevice::ReadWrite));
        // Qt changes a file's time only through an open handle. Three days back makes the order
        // clear whatever the resolution of the file system's clock.
        QVERIFY(olderFile.setFileTime(QDateTime::currentDateTimeUtc().addDays(-3),
                                      QFileDevice::FileModificationTime));
        olderFile.close();
        // No server time recorded.
        const DocumentModel six = WorkingCopyFixture::document(6, u"F6"_qs);
        // Its bytes match the recorded hash, and still the scan expects localNewer, because the
        // record itself holds no server time. In syncInfo() the case is another one: there the
        // record has a time and just the question lacks it.
        f->save(six, "x", std::nullopt);

        const QString tenant = f->root.filePath(u"app/LocalDocuments/test/user_7/tenant_1/"_qs);
        // None of these may yield an item: doc_abc has no number, doc_0 no valid id, documents
        // does not follow the pattern, and doc_7 gets a valid name but no file that counts as a
        // copy.
        for (const char* ignored : {"doc_abc", "doc_0", "documents", "doc_7"})
            QDir().mkpath(tenant + QLatin1String(ignored));
        WorkingCopyFixture::write(tenant + u"doc_abc/a.txt"_qs, "a");
        WorkingCopyFixture::write(tenant + u"documents/a.txt"_qs, "a");
        WorkingCopyFixture::write(tenant + u"doc_7/metadata.json"_qs, "{}");
        WorkingCopyFixture::write(tenant + u"doc_7/~$lock.docx"_qs, "lock");
        WorkingCopyFixture::write(tenant + u"doc_7/.hidden"_qs, "hidden");
        // Named like the staging file of an interrupted save, see interruptedWrite(). Listing it
        // would present half-written bytes as a document.
        WorkingCopyFixture::write(tenant + u"doc_7/.orv-stage-F7.docx"_qs, "leftover");

        // The working copy comes first of its folder; a file beside it is
        // listed too, with its own state.
        QMap<qint64, S> states;
        QMap<qint64, QString> files;
        QMap<QString, S> beside;
        for (const DocumentSyncItem& item : f->scan(1)) {
            // The first item of a folder goes into the maps above, later ones go into the map for
            // files beside it. The test therefore depends on the order within a folder: if
            // older.txt came first, the check for F5.docx would fail.
            if (files.contains(item.documentId)) {
                beside.insert(QFileInfo(item.file).fileName(), item.state);
                continue;
            }
            states.insert(item.documentId, item.state);
            files.insert(item.documentId, QFileInfo(item.file).fileName());
            QCOMPARE(item.tenantId, 1);
            // A scan knows just what lies on disk, so the document record and folder path stay
            // unset. getLocalFiles(), which is given a record, does fill in the document.
            QVERIFY(!item.document && !item.folderPath);
        }
        const QMap<qint64, S> expected{{1, S::synced},     {2, S::localNewer}, {3, S::localNewer},
                                       {4, S::localNewer}, {5, S::synced},     {6, S::localNewer}};
        QCOMPARE(states, expected);
        QCOMPARE(files.value(5), u"F5.docx"_qs);
        QCOMPARE(beside, (QMap<QString, S>{{u"older.txt"_qs, S::localNewer}}));
        // A tenant without a folder is an empty list.
        QVERIFY(f->scan(99).isEmpty());
    }

    // --- Nothing is lost -------------------------------------------------

    void editorSavesByRenamingOverTheCopy() {
        const DocumentModel d = WorkingCopyFixture::document(30, u"Letter"_qs);
        const QString file = f->save(d, "synced", instant("2024-03-05T08:15:00Z")).value();
        const QString temp = QFileInfo(file).absolutePath() + u"/~WRL0001.tmp"_qs;
        WorkingCopyFixture::write(temp, "edited by the editor");
        // QFile::rename() does not replace an existing file, so the old one has to go first. For a
        // moment the folder holds no copy under its name, as with editors that save this way.
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::rename(temp, file));
        // The file is a new one under the old name, so the state has to come from its content and
        // not from having watched the earlier file.
        QCOMPARE(f->syncInfo(d, instant("2024-03-05T08:15:00Z")).value().state,
                 DocumentSyncState::localNewer);
        QVERIFY(!f->deleteIfSynced(d));
        QCOMPARE(WorkingCopyFixture::read(file), QByteArray("edited by the editor"));
    }

    void editAfterUploadSnapshot() {
        const DocumentModel d = WorkingCopyFixture::document(31, u"Letter"_qs);
        const QString file = f->save(d, "v1", instant("2024-03-05T08:15:00Z")).value();
        // The upload read "snapshot"; metadata records it, then the user typed on.
        LocalDocumentMetadata m = *f->manager.readMetadata(d).value();
        // The hash must be that of the bytes uploaded and not of the file as it is now. Otherwise
        // what was typed during the upload would count as synced, and the next download could
        // replace it.
        m.localSyncedHash = WorkingCopyFixture::sha("snapshot");
        m.serverChangedAtUtc = instant("2024-03-05T09:00:00Z");
        QVERIFY(f->manager.saveMetadata(d, m));
        WorkingCopyFixture::write(file, "snapshot and more");
        QCOMPARE(f->syncInfo(d, instant("2024-03-05T09:00:00Z")).value().state,
                 DocumentSyncState::localNewer);
    }

    void serverChangedMeanwhile_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("renamedOnServer");
        QTest::addColumn<orv::DocumentSyncState>("expected");
        QTest::newRow("server only") << false << false << DocumentSyncState::serverNewer;
        QTest::newRow("both") << true << false << DocumentSyncState::conflict;
        QTest::newRow("renamed there, edited here") << true << true << DocumentSyncState::conflict;
        // A new name on the server adds nothing to the state, so each pair of rows with the same
        // edit flag expects the same answer.
        QTest::newRow("renamed there") << false << true << DocumentSyncState::serverNewer;
    }

    void serverChangedMeanwhile() {
        QFETCH(bool, edit);
        QFETCH(bool, renamedOnServer);
        QFETCH(DocumentSyncState, expected);
        const DocumentModel d = WorkingCopyFixture::document(32, u"Agenda"_qs);
        const QString file = f->save(d, "synced", instant("2024-03-05T08:15:00Z")).value();
        if (edit)
            WorkingCopyFixture::write(file, "mine");
        const DocumentModel server = renamedOnServer ? d.copyWith({.name = u"Agenda final"_qs}) : d;
        QCOMPARE(f->syncInfo(server, instant("2024-03-07T10:00:00Z")).value().state, expected);
        // Asking for the state is a pure question: neither the content nor the file name changes,
        // even when the server's record already has another name.
        QCOMPARE(WorkingCopyFixture::read(file), edit ? QByteArray("mine") : QByteArray("synced"));
        QCOMPARE(WorkingCopyFixture::filesIn(QFileInfo(file).absolutePath()),
                 (QStringList{u"Agenda.docx"_qs, u"metadata.json"_qs}));
    }

    void editBetweenCheckAndSave() {
        const DocumentModel d = WorkingCopyFixture::document(33, u"Agenda"_qs);
        const QString file = f->save(d, "synced", instant("2024-03-05T08:15:00Z")).value();
        QCOMPARE(f->syncInfo(d, instant("2024-03-06T08:15:00Z")).value().state,
                 DocumentSyncState::serverNewer);
        // The state just returned is out of date from here on. The save must compare the file with
        // the recorded hash itself and not rely on an earlier answer.
        WorkingCopyFixture::write(file, "typed meanwhile");
        const QByteArray metadata = WorkingCopyFixture::read(f->folderOf(d) + u"/metadata.json"_qs);
        QVERIFY(!f->save(d, "server version", instant("2024-03-06T08:15:00Z")));
        QCOMPARE(WorkingCopyFixture::read(file), QByteArray("typed meanwhile"));
        // The record must stay as it was too. Had it taken the new server time, the conflict would
        // afterwards look like a mere local edit.
        QCOMPARE(WorkingCopyFixture::read(f->folderOf(d) + u"/metadata.json"_qs), metadata);
        // A copy without any sync record is not overwritten either.
        QVERIFY(QFile::remove(f->folderOf(d) + u"/metadata.json"_qs));
        QVERIFY(!f->save(d, "server version", std::nullopt));
        QCOMPARE(WorkingCopyFixture::read(file), QByteArray("typed meanwhile"));
    }

    // A write made to fail (its temporary file's place is taken) leaves the
    // previous file and metadata, and no stray copy.
    void interruptedWrite_data() {
        QTest::addColumn<QString>("blocked");
        // A staging file is named .orv-stage- plus the final name, so each row blocks one of the
        // two files a save writes. Changing that prefix in the store makes this test block
        // nothing.
        QTest::newRow("bytes") << u".orv-stage-Agenda.docx"_qs;
        QTest::newRow("metadata") << u".orv-stage-metadata.json"_qs;
    }

    void interruptedWrite() {
        QFETCH(QString, blocked);
        const DocumentModel d = WorkingCopyFixture::document(34, u"Agenda"_qs);
        const QString file = f->save(d, "previous", instant("2024-03-05T08:15:00Z")).value();
        const QString folder = f->folderOf(d);
        const QByteArray metadata = WorkingCopyFixture::read(folder + u"/metadata.json"_qs);
        // A directory under the staging name keeps a file from being created there, which makes
        // the write fail without any hook in the store.
        QVERIFY(QDir(folder).mkdir(blocked));

        // In the metadata row the bytes could be staged, yet they must not take the copy's name,
        // since the record that goes with them cannot be written.
        QVERIFY(!f->save(d, "next", instant("2024-03-06T08:15:00Z")));
        QCOMPARE(WorkingCopyFixture::read(file), QByteArray("previous"));
        QCOMPARE(WorkingCopyFixture::read(folder + u"/metadata.json"_qs), metadata);
        QCOMPARE(WorkingCopyFixture::filesIn(folder), (QStringList{u"Agenda.docx"_qs, u"metadata.json"_qs}));
        QCOMPARE(f->scan(1).size(), 1);
        QCOMPARE(f->scan(1).first().file, file);

        // Storing just a record needs one staging file. It must fail in the row that blocks that
        // name; in the other row it may succeed, which the second half of the condition lets
        // through.
        QVERIFY(!f->manager.saveMetadata(d, LocalDocumentMetadata{1, 34}) || blocked.contains(u"Agenda"_qs));
        QCOMPARE(WorkingCopyFixture::filesIn(folder), (QStringList{u"Agenda.docx"_qs, u"metadata.json"_qs}));
    }

    // A document folder that is a link out of the store is refused before
    // anything is written or deleted through it.
    void linkedFolderRefused() {
        const DocumentModel d = WorkingCopyFixture::document(35, u"x"_qs);
        const QString folder = f->folderOf(d);
        // The real folder has to make way, or the link could not take its place.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(f->root.filePath(u"sentinel"_qs), folder));
        // The link leads to a folder outside the store, so each operation must notice it before
        // acting. That nothing was written or deleted behind it is checked by cleanup(), which
        // compares everything outside the store.
        QVERIFY(!f->save(d, "bytes", std::nullopt));
        QVERIFY(!f->manager.deleteDocument(d));
        QVERIFY(!f->manager.deleteByDocumentId(1, 35));
        QVERIFY(!f->deleteIfSynced(d));
        QVERIFY(!f->manager.saveMetadata(d, LocalDocumentMetadata{1, 35}));
    }

    // A link inside a folder being discarded is removed, not followed.
    void discardDoesNotFollowLinks() {
        const DocumentModel d = WorkingCopyFixture::document(36, u"x"_qs);
        f->save(d, "bytes", std::nullopt);
        QVERIFY(QFile::link(f->root.filePath(u"sentinel"_qs), f->folderOf(d) + u"/out"_qs));
        QVERIFY(f->manager.deleteDocument(d));
        // The whole folder is gone, link included, while the link's target is covered by the
        // comparison in cleanup().
        QVERIFY(!QFileInfo::exists(f->root.filePath(u"app/LocalDocuments/test/user_7/tenant_1/doc_36"_qs)));
    }

    void renameKeepsContent_data() {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("expectedFile");
        QTest::newRow("onto itself") << u"Agenda"_qs << u"Agenda.docx"_qs;
        // On a file system that ignores case the new name already exists, as the very file being
        // renamed. It must not be taken for another file in the way, and the new spelling must
        // really reach the disk.
        QTest::newRow("letter case") << u"AGENDA"_qs << u"AGENDA.docx"_qs;
        QTest::newRow("other name") << u"Plan"_qs << u"Plan.docx"_qs;
    }

    void renameKeepsContent() {
        QFETCH(QString, newName);
        QFETCH(QString, expectedFile);
        const DocumentModel d = WorkingCopyFixture::document(37, u"Agenda"_qs);
        const QString file = f->save(d, "synced", instant("2024-03-05T08:15:00Z")).value();
        // Edited before the rename, so that the test shows unsynced bytes being carried along and
        // not replaced by anything.
        WorkingCopyFixture::write(file, "edited");
        const QByteArray metadata = WorkingCopyFixture::read(f->folderOf(d) + u"/metadata.json"_qs);
        QVERIFY(f->rename(d, d.copyWith({.name = newName})));
        QCOMPARE(WorkingCopyFixture::filesIn(f->folderOf(d)),
                 (QStringList{expectedFile, u"metadata.json"_qs}));
        QCOMPARE(WorkingCopyFixture::read(f->folderOf(d) + u"/"_qs + expectedFile), QByteArray("edited"));
        // The same sync record, naming the moved copy, its name before and the
        // moved copy as the rename left it.
        LocalDocumentMetadata expected = LocalDocumentMetadata::fromJsonBytes(metadata).value();
        // Renaming onto the same name changes nothing, so the record gets no names or signature in
        // that row. The comparison respects case, so AGENDA.docx does count as a new name. The
        // hash and times stay as they were, which keeps the edited copy recognisable as edited.
        if (expectedFile != u"Agenda.docx"_qs) {
            expected.fileName = expectedFile;
            expected.previousFileName = u"Agenda.docx"_qs;
            expected.renamedFileSignature = FileSignature::of(f->folderOf(d) + u"/"_qs + expectedFile);
        }
        QCOMPARE(f->manager.readMetadata(d).value(), std::optional(expected));
    }

    void renameOntoChangedFileRefused() {
        const DocumentModel d = WorkingCopyFixture::document(38, u"Agenda"_qs);
        const QString file = f->save(d, "synced", instant("2024-03-05T08:15:00Z")).value();
        const QString target = f->folderOf(d) + u"/Plan.docx"_qs;
        WorkingCopyFixture::write(target, "someone's edits");
        // Refused before anything is moved: both files keep their bytes. Going ahead would have
        // replaced content that matches no recorded hash.
        QVERIFY(!f->rename(d, d.copyWith({.name = u"Plan"_qs})));
        QCOMPARE(WorkingCopyFixture::read(target), QByteArray("someone's edits"));
        QCOMPARE(WorkingCopyFixture::read(file), QByteArray("synced"));
        // A target holding only the synced content may go.
        WorkingCopyFixture::write(target, "synced");
        WorkingCopyFixture::write(file, "edited");
        QVERIFY(f->rename(d, d.copyWith({.name = u"Plan"_qs})));
        QCOMPARE(WorkingCopyFixture::read(target), QByteArray("edited"));
        QVERIFY(!QFileInfo::exists(file));
        // Nothing to move: nothing happens.
        QVERIFY(f->rename(WorkingCopyFixture::document(39, u"None"_qs),
                          WorkingCopyFixture::document(39, u"Other"_qs)));
    }

    // The sync record names its tracked file under another name than the
    // record's (an upload of the file chosen on opening), and an extra
    // file lies under the record's name: a rename moves neither, so the
    // extra file never goes over the tracked one, also when the new name
    // is the tracked file's own.
    void renameLeavesExtraFileUnderOldName_data() {
        QTest::addColumn<QString>("newName");
        QTest::newRow("to the tracked file's name") << u"Entwurf"_qs;
        QTest::newRow("to a third name") << u"Plan"_qs;
    }
    void renameLeavesExtraFileUnderOldName() {
        QFETCH(QString, newName);
        const DocumentModel d = WorkingCopyFixture::document(42, u"Agenda"_qs);
        const QString agenda = f->save(d, "synced", instant("2024-03-05T08:15:00Z")).value();
        const QString folder = f->folderOf(d);
        // Done directly on disk, so the record has to be told the new name by hand a few steps
        // further down. From then on it tracks Entwurf.docx, while the document is still called
        // Agenda.
        QVERIFY(QFile::rename(agenda, folder + u"/Entwurf.docx"_qs));
        LocalDocumentMetadata tracked = f->manager.readMetadata(d).value().value();
        tracked.fileName = u"Entwurf.docx"_qs;
        QVERIFY(f->manager.saveMetadata(d, tracked));
        WorkingCopyFixture::write(agenda, "an extra file");
        // Success here means that nothing had to be done. Moving Agenda.docx would either
        // overwrite the tracked file, in the first row, or pass an unrelated file off as the
        // synced copy, in the second.
        QVERIFY(f->rename(d, d.copyWith({.name = newName})));
        QCOMPARE(WorkingCopyFixture::copiesIn(folder),
                 (QMap<QString, QByteArray>{{u"Agenda.docx"_qs, "an extra file"},
                                            {u"Entwurf.docx"_qs, "synced"}}));
        // The tracked name stays and no earlier name or signature is added, since no file was
        // moved.
        QCOMPARE(f->manager.readMetadata(d).value(), std::optional(tracked));
    }

    // Two files beside each other and none under the record's name: no
    // operation takes either for the working copy (not the newer one),
    // each is listed in its own state, a rename moves neither, and the
    // file beside the tracked copy never takes the record's name.
    void severalFilesNoneNamed() {
        const DocumentModel d = WorkingCopyFixture::document(41, u"Agenda"_qs);
        const QString agenda = f->save(d, "synced", instant("2024-03-05T08:15:00Z")).value();
        const QString folder = f->folderOf(d);
        const QString draft = folder + u"/Entwurf.docx"_qs;
        // The dates are set so that the draft is older than the agenda. After the edit below the
        // tracked copy is the newest file, and even so it must not be picked by its age.
        WorkingCopyFixture::writeDated(draft, "draft", -60);
        WorkingCopyFixture::writeDated(agenda, "synced", -30);
        const DocumentModel renamed = d.copyWith({.name = u"Plan"_qs});
        QVERIFY(f->rename(d, renamed));
        const QString plan = folder + u"/Plan.docx"_qs;
        QCOMPARE(WorkingCopyFixture::copiesIn(folder),
                 (QMap<QString, QByteArray>{{u"Entwurf.docx"_qs, "draft"}, {u"Plan.docx"_qs, "synced"}}));
        WorkingCopyFixture::writeDated(plan, "edited", -10);
        const DocumentModel other = renamed.copyWith({.name = u"Memo"_qs});

        // No file is called Memo.docx and two could be meant, so none is returned. With a single
        // file, as in copyUnderEarlierName(), that file would be the answer. The folder is still
        // given, so the user can be shown what lies there.
        QCOMPARE(f->manager.getIfExists(other).value(), std::nullopt);
        QCOMPARE(f->manager.getDocumentDirectory(other).value(), std::optional<QString>(folder));
        // The server's time equals the recorded one, and unsynced bytes exist in the folder, so it
        // is localNewer. The listing below asks with a time one day later, which turns both files
        // into conflicts.
        QCOMPARE(f->syncInfo(other, instant("2024-03-05T08:15:00Z")).value(),
                 (DocumentSyncInfo{true, DocumentSyncState::localNewer}));
        const auto files = WorkingCopyFixture::await<Result<QList<DocumentSyncItem>>>(
            [&](QObject* c, Callback<Result<QList<DocumentSyncItem>>> done) {
                f->manager.getLocalFiles(other, instant("2024-03-06T08:15:00Z"), c, done);
            });
        QVERIFY(files);
        QMap<QString, DocumentSyncState> states;
        for (const DocumentSyncItem& item : files.value()) {
            states.insert(QFileInfo(item.file).fileName(), item.state);
            // The signature in an item describes the file as it was listed, so it must equal one
            // taken now, as nothing has changed since.
            QCOMPARE(item.signature, FileSignature::of(item.file));
            QCOMPARE(item.document->name, other.name);
        }
        QCOMPARE(states, (QMap<QString, DocumentSyncState>{{u"Entwurf.docx"_qs, DocumentSyncState::conflict},
                                                           {u"Plan.docx"_qs, DocumentSyncState::conflict}}));
        // The tracked copy is listed first, as in the scan, even though neither file bears the
        // record's name.
        QCOMPARE(QFileInfo(files.value().first().file).fileName(), u"Plan.docx"_qs);

        // A rename from a name no file has moves neither file.
        QVERIFY(f->rename(other, other.copyWith({.name = u"Neu"_qs})));
        QCOMPARE(WorkingCopyFixture::copiesIn(folder).keys(),
                 (QStringList{u"Entwurf.docx"_qs, u"Plan.docx"_qs}));

        // Asks the manager to make the given file the copy under the record's name. All three
        // attempts below have to be refused.
        const auto fold = [&](const DocumentModel& record, const QString& file) {
            return WorkingCopyFixture::await<Status>(
                [&](QObject* c, Callback<Status> done) { f->manager.foldLocalCopy(record, file, c, done); });
        };
        // Not into an edited file of the record's name; not from outside.
        QVERIFY(!fold(renamed, draft));
        QVERIFY(!fold(renamed, f->root.filePath(u"sentinel/x"_qs)));
        // Nor a file beside the tracked copy that is not its earlier name:
        // it stays an extra file under its own name.
        QVERIFY(!fold(other, draft));
        // The refused attempts left both files with their names and bytes.
        QCOMPARE(WorkingCopyFixture::copiesIn(folder),
                 (QMap<QString, QByteArray>{{u"Entwurf.docx"_qs, "draft"}, {u"Plan.docx"_qs, "edited"}}));
    }

    void deletes() {
        const DocumentModel d = WorkingCopyFixture::document(40, u"Agenda"_qs, u"docx"_qs, 2);
        const QString file = f->save(d, "synced", instant("2024-03-05T08:15:00Z")).value();
        WorkingCopyFixture::write(file, "edited");
        QVERIFY(!f->deleteIfSynced(d));
        QVERIFY(QFileInfo::exists(file));
        // Writing the same bytes again changes the file's time but not its hash, so the copy
        // counts as synced once more and may be deleted.
        WorkingCopyFixture::write(file, "synced");
        QVERIFY(f->deleteIfSynced(d));
        // The folder goes along with the copy and its record.
        QVERIFY(!QFileInfo::exists(QFileInfo(file).absolutePath()));

        // By id, only in the tenant named.
        const DocumentModel inOne = WorkingCopyFixture::document(40, u"Agenda"_qs, u"docx"_qs, 1);
        // Two copies share document id 40 and differ just in the tenant. Deleting by id alone
        // would take both.
        const QString kept = f->save(inOne, "one", std::nullopt).value();
        const QString gone = f->save(d, "two", std::nullopt).value();
        QVERIFY(f->manager.deleteByDocumentId(2, 40));
        // An id with no copy is a success, so deleting can be repeated.
        QVERIFY(f->manager.deleteByDocumentId(2, 999));
        QVERIFY(QFileInfo::exists(kept));
        QVERIFY(!QFileInfo::exists(gone));
        // The explicit discard removes edits too: that is the user's choice.
        WorkingCopyFixture::write(kept, "edited");
        QVERIFY(f->manager.deleteDocument(inOne));
        QVERIFY(!QFileInfo::exists(kept));
    }
};

ORV_TEST_GUILESS_MAIN(WorkingCopyStoreTest)

} // namespace tst_working_copy_store

#include "tst_working_copy_store.moc"
