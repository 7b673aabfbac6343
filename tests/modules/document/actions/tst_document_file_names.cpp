/*
 * Checks how document file names are judged and built, and how document bytes reach the disk.
 * Table-driven slots feed names to the validator and records to the file name builder, and compare
 * the results with fixed expectations. The bundled empty office files are opened with a small zip
 * reader, so their parts are checked without a zip library. The save tests use a dialog with a
 * preset answer and a temporary folder, then look at what is left there; the last one also changes
 * process-wide limits and has to put them back.
 */
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

#include "core/l10n/app_localizations.h"
#include "core/system/safe_file_name.h"
#include "modules/document/services/actions/document_download_helper.h"
#include "modules/document/services/actions/empty_office_document_helper.h"
#include "modules/document/services/helpers/file_name_validator_helper.h"
#include "support/await_answer.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_file_names {

namespace {

using Kind = FileNameValidationError;

// The names of the stored entries of a zip package, read from its local
// file headers; empty when the bytes are no such package.
QStringList zipEntries(const QByteArray& bytes) {
    QStringList names;
    qsizetype at = 0;
    // Zip numbers are little-endian. The quint8 step keeps bytes of 0x80 and above from being
    // sign-extended: 0x2C 0x01 gives 0x012C, which is 300.
    auto u16 = [&](qsizetype i) { return quint16(quint8(bytes[i])) | quint16(quint8(bytes[i + 1])) << 8; };
    auto u32 = [&](qsizetype i) { return quint32(u16(i)) | quint32(u16(i + 2)) << 16; };
    // 30 bytes is the fixed part of a local file header, so the reads below stay inside the
    // buffer. The array length 4 is given explicitly with the signature.
    while (at + 30 <= bytes.size() && bytes.mid(at, 4) == QByteArray("PK\x03\x04", 4)) {
        const quint32 size = u32(at + 18);
        const quint16 nameLength = u16(at + 26);
        const quint16 extraLength = u16(at + 28);
        names.append(QString::fromUtf8(bytes.mid(at + 30, nameLength)));
        // The next header follows the name, the extra field and the compressed data. A 19-byte
        // name with no extra field and 100 data bytes moves on by 149. An entry that stores its
        // size only after the data has 0 here, so the walk stops short and the check below yields
        // an empty list.
        at += 30 + nameLength + extraLength + size;
    }
    // The walk counts only if it ends exactly at the central directory. A truncated package, or
    // one with something else in between, gives no names instead of a partial list.
    return at + 4 <= bytes.size() && bytes.mid(at, 4) == QByteArray("PK\x01\x02", 4) ? names : QStringList();
}

// Sets just the fields the file name builder is tested on, plus an id; an omitted type stays null,
// which differs from a blank one.
DocumentModel record(std::optional<QString> name, std::optional<QString> ext,
                     std::optional<QString> type = std::nullopt) {
    DocumentModel d;
    d.id = 1;
    d.name = std::move(name);
    d.ext = std::move(ext);
    d.type = std::move(type);
    return d;
}

// Stands in for the save dialog: it notes each proposed name and replies with the preset answer. A
// null answer, the initial state, means the user cancelled.
struct FixedDialog : DocumentSaveDialog {
    std::optional<QString> answer;
    QStringList proposals;
    void askSavePath(const QString& proposedName, QObject* context,
                     Callback<std::optional<QString>> done) override {
        proposals.append(proposedName);
        deliver<std::optional<QString>>(context, std::move(done), answer);
    }
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table first, and the
// slot of the same name then runs once per row.
class DocumentFileNamesTest : public QObject {
    Q_OBJECT

private slots:
    void validate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name"); // when valid
        QTest::addColumn<int>("error");    // -1 when valid
        const QString n255(255, u'a');
        QTest::newRow("blanks around") << u"  Bericht 2024.docx  "_qs << u"Bericht 2024.docx"_qs << -1;
        QTest::newRow("blanks only") << u"   "_qs << QString() << int(Kind::empty);
        // Trimming comes before the check for control characters, so this counts as empty, while a
        // tab between letters is reported as a control character.
        QTest::newRow("tabs and line breaks only") << u"\t\n\r\n"_qs << QString() << int(Kind::empty);
        QTest::newRow("tab inside") << u"Be\tricht"_qs << QString() << int(Kind::controlCharacters);
        QTest::newRow("tab at the ends") << u"\tBericht\t"_qs << u"Bericht"_qs << -1;
        QTest::newRow("slash") << u"a/b"_qs << QString() << int(Kind::forbiddenCharacters);
        QTest::newRow("backslash") << u"a\\b"_qs << QString() << int(Kind::forbiddenCharacters);
        // Breaks two rules at once, a leading point and a separator; the forbidden character has
        // to win.
        QTest::newRow("slash after a leading point")
            << u".a/b"_qs << QString() << int(Kind::forbiddenCharacters);
        QTest::newRow("backslash after a leading point")
            << u".\\b"_qs << QString() << int(Kind::forbiddenCharacters);
        QTest::newRow("each forbidden")
            << u"a:b*c?d\"e<f>g|h"_qs << QString() << int(Kind::forbiddenCharacters);
        QTest::newRow("leading point") << u".docx"_qs << QString() << int(Kind::invalidDots);
        QTest::newRow("trailing point") << u"Bericht."_qs << QString() << int(Kind::invalidDots);
        QTest::newRow("points only") << u"..."_qs << QString() << int(Kind::invalidDots);
        QTest::newRow("two points inside") << u"a..b"_qs << u"a..b"_qs << -1;
        QTest::newRow("255 characters") << n255 << n255 << -1;
        QTest::newRow("256 characters") << n255 + u'a' << QString() << int(Kind::tooLong);
        // 258 characters as typed, but the limit applies to the trimmed name, which has exactly
        // 255.
        QTest::newRow("255 after trimming") << u"  "_qs + n255 + u" "_qs << n255 << -1;
        // Length is counted in UTF-16 units: 128 characters outside the basic plane take two each,
        // so 256, one over the limit.
        QTest::newRow("astral characters count twice")
            << QString::fromUcs4(std::u32string(128, U'\U0001F600').c_str(), 128) << QString()
            << int(Kind::tooLong);
        QTest::newRow("control before forbidden")
            << u"a\x01/b"_qs << QString() << int(Kind::controlCharacters);
        // Only the low control characters are refused; 127 passes unchanged.
        QTest::newRow("character 127 and above") << u"Grüße\x7f€"_qs << u"Grüße\x7f€"_qs << -1;
    }

    void validate() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(int, error);
        const FileNameValidationResult result = FileNameValidatorHelper::validate(text);
        // A failed comparison leaves the slot, so the branches below run only when the verdict
        // matches the row.
        QCOMPARE(result.isValid(), error < 0);
        if (error < 0) {
            QCOMPARE(result.name(), std::optional<QString>(name));
            QVERIFY(!result.error());
        } else {
            QVERIFY(!result.name());
            QCOMPARE(fileNameValidationErrorName(*result.error()), fileNameValidationErrorName(Kind(error)));
        }
    }

    // Every kind has its own text in every language; the forbidden list
    // names all nine characters.
    void texts() {
        for (const AppLanguage language :
             {AppLanguage::de, AppLanguage::en, AppLanguage::fr, AppLanguage::it}) {
            const AppLocalizations& l10n = AppLocalizations::of(language);
            QSet<QString> seen;
            for (Kind kind : {Kind::empty, Kind::controlCharacters, Kind::forbiddenCharacters,
                              Kind::invalidDots, Kind::tooLong})
                seen.insert(fileNameValidationErrorText(kind, l10n));
            // Two kinds sharing a text would collapse in the set and leave fewer than five.
            QCOMPARE(seen.size(), 5);
            QVERIFY(fileNameValidationErrorText(Kind::forbiddenCharacters, l10n)
                        .endsWith(u": \\ / : * ? \" < > |"_qs));
        }
        QCOMPARE(fileNameValidationErrorText(Kind::empty, AppLocalizations::german()),
                 u"Der Dateiname darf nicht leer sein."_qs);
    }

    void packagedFiles_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("mainPart");
        QTest::newRow("word") << int(OfficeDocumentType::word) << u"word/document.xml"_qs;
        QTest::newRow("excel") << int(OfficeDocumentType::excel) << u"xl/workbook.xml"_qs;
        QTest::newRow("powerpoint") << int(OfficeDocumentType::powerpoint) << u"ppt/presentation.xml"_qs;
    }

    void packagedFiles() {
        QFETCH(int, type);
        QFETCH(QString, mainPart);
        const Result<QByteArray> bytes = EmptyOfficeDocumentHelper::loadBytes(OfficeDocumentType(type));
        // Must come before value() is read, since loading can fail.
        QVERIFY(bytes);
        const QStringList entries = zipEntries(bytes.value());
        // Also fails when the package could not be walked, because the list is then empty; the
        // message shows the entries that were found.
        QVERIFY2(entries.contains(u"[Content_Types].xml"_qs), qPrintable(entries.join(u',')));
        QVERIFY(entries.contains(u"_rels/.rels"_qs));
        QVERIFY(entries.contains(mainPart));
    }

    void buildFileName_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("ext");
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<QString>("expected");
        using O = std::optional<QString>;
        QTest::newRow("extension added") << O(u"Protokoll"_qs) << O(u"PDF"_qs) << O() << u"Protokoll.PDF"_qs;
        // The ending is matched without regard to case, and the name keeps its own spelling: no
        // second ".PDF" is appended.
        QTest::newRow("extension already there")
            << O(u"Protokoll.pdf"_qs) << O(u"PDF"_qs) << O() << u"Protokoll.pdf"_qs;
        QTest::newRow("leading point") << O(u"Protokoll"_qs) << O(u".pdf"_qs) << O() << u"Protokoll.pdf"_qs;
        QTest::newRow("no name") << O() << O(u"docx"_qs) << O() << u"Dokument.docx"_qs;
        QTest::newRow("blank name") << O(u"   "_qs) << O(u"docx"_qs) << O() << u"Dokument.docx"_qs;
        // A blank extension is not a missing one: the type steps in only when the extension is
        // null, as the next row shows.
        QTest::newRow("blank extension")
            << O(u"Protokoll"_qs) << O(u" "_qs) << O(u"template"_qs) << u"Protokoll"_qs;
        QTest::newRow("template without extension")
            << O(u"Brief"_qs) << O() << O(u"template"_qs) << u"Brief.template"_qs;
    }

    void buildFileName() {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, ext);
        QFETCH(std::optional<QString>, type);
        QFETCH(QString, expected);
        QCOMPARE(DocumentDownloadHelper::buildFileName(record(name, ext, type)), expected);
    }

    // A server's name never becomes a path of its own.
    void hostileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folders") << u"../../x"_qs;
        QTest::newRow("separator") << u"a/b"_qs;
        QTest::newRow("backslash") << u"..\\..\\evil"_qs;
        QTest::newRow("device name") << u"CON"_qs;
        QTest::newRow("control character") << u"a\x07b"_qs;
    }

    void hostileNames() {
        QFETCH(QString, name);
        const QString proposal = DocumentDownloadHelper::buildFileName(record(name, u"pdf"_qs));
        QVERIFY(!proposal.contains(u'/') && !proposal.contains(u'\\'));
        QVERIFY(!proposal.startsWith(u'.'));
        QVERIFY(!proposal.contains(QChar(7)));
        // Cleaning a proposal again must change nothing, so the builder's output is already in its
        // final safe form.
        QCOMPARE(proposal, SafeFileName::from(proposal));
        // Windows reserves device names even with an extension, so "CON.pdf" would be as unusable
        // as "CON".
        QVERIFY(QFileInfo(proposal).completeBaseName().compare(u"CON"_qs, Qt::CaseInsensitive) != 0);
    }

    void saveBytes() {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"Bericht.pdf"_qs);
        FixedDialog dialog;
        // Turns the callback-based save into a plain call that returns its result; the dialog is
        // shared, so its answer and proposals carry over between calls.
        auto save = [&](const QByteArray& bytes) {
            return test::awaitOne<Result<bool>>([&](QObject* context, Callback<Result<bool>> done) {
                DocumentDownloadHelper::saveBytes(dialog, bytes, record(u"Bericht"_qs, u"pdf"_qs), context,
                                                  done);
            });
        };
        // Cancelled: nothing written, false.
        Result<bool> cancelled = save("new");
        QVERIFY(cancelled && !cancelled.value());
        QVERIFY(!QFile::exists(target));
        QCOMPARE(dialog.proposals, QStringList{u"Bericht.pdf"_qs});

        // Chosen: the bytes replace an existing file whole.
        dialog.answer = target;
        QFile old(target);
        // 25 old bytes against 3 new ones: writing over the start without truncating would leave
        // 22 old bytes behind and fail the comparison below.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an old and longer content") > 0);
        old.close();
        Result<bool> saved = save("new");
        QVERIFY(saved && saved.value());
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("new"));
        // Hidden files are listed too, so a leftover temporary file beside the target would show
        // up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Bericht.pdf"_qs});
    }

    // A write that breaks off (here: the file-size limit is reached) leaves
    // the old file as it was.
    void interruptedSaveKeepsOldFile() {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"Bericht.pdf"_qs);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Exceeding the file-size limit raises SIGXFSZ, which by default ends the process.
        // Ignored, it lets the write fail with an error that the helper can report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // Only the soft limit is lowered, so the process may raise it again afterwards. The 1 MiB
        // written below is 256 times this limit, so it cannot fit.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Status status = DocumentDownloadHelper::writeFile(target, QByteArray(1 << 20, 'n'));
        // Limit and handler apply to the whole process, so both are restored before the checks; a
        // failing check returns at once and would otherwise leave them changed for later tests.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(!status);
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        // The broken-off attempt must not leave a partial file behind either, hidden or not.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Bericht.pdf"_qs});
    }
};

ORV_TEST_MAIN(DocumentFileNamesTest)

} // namespace tst_document_file_names

#include "tst_document_file_names.moc"
