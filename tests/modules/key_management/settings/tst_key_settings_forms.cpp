/*
 * Checks the rules behind the settings forms on plain values, without opening a dialog: which
 * colour texts pass, how a template is turned into a form and back, which logo files are accepted,
 * and how the texts of an option dialog become a TxtModel. Pictures are encoded in memory and,
 * where a file is needed, written to a temporary directory. The tests share only the helpers and
 * the two messages below, so they do not depend on their order.
 */
#include <QtTest>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "core/l10n/app_localizations.h"
#include "modules/key_management/presentation/common/export_logo.h"
#include "modules/key_management/services/export_template_form.h"
#include "modules/key_management/services/txt_option_form.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_settings_forms {

namespace {

// Both messages are the German wording in full, so a change to that localization has to be
// repeated here.
const QString kColorRefused = QStringLiteral("Ungültiger Hex-Farbcode (6 Zeichen ohne #)");
const QString kLogoRefused = QStringLiteral("Das Logo muss ein PNG- oder JPEG-Bild bis 1 MB sein.");

// The single colour compresses very well as PNG, so even a huge size gives few bytes;
// logoAllocationLimit depends on that.
QByteArray encoded(const char* format, QSize size = {8, 4}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A short write ends the run, because a cut-off picture could make a refusal test pass for the
// wrong reason.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    // Closed and flushed when it goes out of scope, so the bytes are on disk before the caller
    // reads the path.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
    return path;
}

} // namespace

class TestKeySettingsForms : public QObject {
    Q_OBJECT

private slots:
    // The rows fit one rule: cut the outer blanks, take out one hash wherever it stands, then
    // accept six characters or none. "1A7#3E8" leaves six and passes, while "##1A73E8" leaves
    // seven and is refused.
    void colorRule_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("with hash") << "#1A73E8" << true;
        QTest::newRow("without hash") << "1A73E8" << true;
        QTest::newRow("five digits") << "#12345" << false;
        QTest::newRow("six non-hex characters") << "zzzzzz" << true;
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("surrounding blanks") << "  #1a73e8 " << true;
        QTest::newRow("hash inside") << "1A7#3E8" << true;
        QTest::newRow("two hashes") << "##1A73E8" << false;
        QTest::newRow("seven") << "1A73E80" << false;
    }
    void colorRule() {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        const std::optional<QString> message = validateTemplateColor(AppLocalizations::german(), value);
        QCOMPARE(message, valid ? std::nullopt : std::optional<QString>(kColorRefused));
    }

    // Texts are stored trimmed or absent; the logo and the flags as held;
    // the tenant is that of the template in hand.
    void formToTemplate() {
        KeyReceiptTemplateModel stored = ExportTemplateForm::defaultTemplate(7);
        // Pins the defaults first, since showInfo and showDepot are flipped below and the flip
        // proves nothing unless the start is known.
        QVERIFY(stored.showAddress && stored.showContact && stored.showDepot && stored.showBemerkung);
        QVERIFY(!stored.showInfo);
        stored.headerText = QStringLiteral("Alt");
        stored.logoBytes = QByteArray("old");
        stored.primaryColor = QStringLiteral("#000000");

        ExportTemplateForm form = ExportTemplateForm::from(stored);
        QCOMPARE(form.header, QStringLiteral("Alt"));
        QCOMPARE(form.logo, std::optional<QByteArray>("old"));
        // The edits cover the ways to an absent or trimmed value: a text of blanks only, a text
        // with blanks around it, and a logo taken away. The colour keeps the form in which it was
        // typed, with no hash added.
        form.header = QStringLiteral("   ");
        form.footer = QStringLiteral("  www.beispiel.example \n");
        form.color = QStringLiteral(" 1A73E8 ");
        form.logo.reset();
        form.showInfo = true;
        form.showDepot = false;

        // The stored template supplies the tenant, 7, but a cleared field must not fall back to
        // it: header and logo come out absent although stored still holds "Alt" and "old".
        const KeyReceiptTemplateModel saved = form.toTemplate(stored);
        QCOMPARE(saved.pfarreiId, 7);
        QCOMPARE(saved.headerText, std::nullopt);
        QCOMPARE(saved.footerText, std::optional<QString>("www.beispiel.example"));
        QCOMPARE(saved.primaryColor, std::optional<QString>("1A73E8"));
        QCOMPARE(saved.logoBytes, std::nullopt);
        QCOMPARE(saved.customTemplateNextcloudPath, std::nullopt);
        QVERIFY(saved.showInfo && !saved.showDepot && saved.showAddress);
    }

    // Only PNG and JPEG pictures up to 1 MB are taken, whatever the file
    // is called.
    void logoFiles() {
        QTemporaryDir dir;
        const AppLocalizations& de = AppLocalizations::german();
        for (const char* format : {"png", "jpg"}) {
            const QByteArray bytes = encoded(format);
            const Result<QByteArray> read =
                readLogoFile(de, writeFile(dir, QStringLiteral("logo.") + format, bytes));
            QVERIFY2(read.isOk(), format);
            // The file's bytes come back unchanged, not encoded anew.
            QCOMPARE(read.value(), bytes);
            // Only the size is compared, because JPEG does not keep exact pixel values.
            QCOMPARE(decodeLogo(read.value()).size(), QSize(8, 4));
        }

        QByteArray large = encoded("png");
        // The picture in front is a valid PNG; the 2 MiB of zeros behind it push the data past the
        // limit, so length alone has to be enough for a refusal.
        large.append(QByteArray(2 * 1024 * 1024, '\0'));
        const QByteArray text("Dies ist kein Bild.\n");
        const QByteArray bmp = encoded("bmp");
        // Too long, no picture at all, and a BMP under a .jpg name: three different causes, one
        // message.
        for (const auto& [name, bytes] :
             {std::pair{QStringLiteral("gross.png"), large}, std::pair{QStringLiteral("notiz.png"), text},
              std::pair{QStringLiteral("bild.jpg"), bmp}}) {
            const Result<QByteArray> read = readLogoFile(de, writeFile(dir, name, bytes));
            QVERIFY2(!read.isOk(), qPrintable(name));
            QCOMPARE(read.errorMessage(), kLogoRefused);
        }
        // A missing file is reported as a failed result as well; its wording is left open here.
        QVERIFY(!readLogoFile(de, dir.filePath(QStringLiteral("fehlt.png"))).isOk());
        // decodeLogo applies the limits by itself, so bytes that did not come through readLogoFile
        // meet them too.
        QVERIFY(decodeLogo(text).isNull());
        QVERIFY(decodeLogo(large).isNull());
    }

    // A small file of a plain picture too large to unpack (about 80 MB
    // once decoded) is no logo; a modest one is.
    void logoAllocationLimit() {
        // At four bytes a pixel, 4500 x 4500 unpacks to 81,000,000 bytes; the 2000 x 2000 picture
        // below needs 16,000,000.
        const QByteArray bomb = encoded("png", {4500, 4500});
        // Makes sure that the refusal below comes from the unpacked size and not from the length
        // of the data.
        QVERIFY(bomb.size() < kMaxLogoBytes);
        QVERIFY(decodeLogo(bomb).isNull());
        QCOMPARE(decodeLogo(encoded("png", {2000, 2000})).size(), QSize(2000, 2000));
    }

    // A new option has the fresh identity; an edited one keeps its own and
    // the fields the dialog does not show.
    void txtOption() {
        // The name loses its outer blanks, " 12 " is read as the number 12, and a short term of
        // blanks leaves its field at the default.
        const TxtModel fresh =
            txtOptionFromDialog(std::nullopt, QStringLiteral("benutzungsart"), QStringLiteral("  Dauerhaft "),
                                QStringLiteral("  "), QStringLiteral(" 12 "));
        TxtModel expectedFresh;
        expectedFresh.langId = 1;
        expectedFresh.txtName = QStringLiteral("Dauerhaft");
        expectedFresh.txtArt = QStringLiteral("benutzungsart");
        expectedFresh.txtSort = 12;
        QCOMPARE(fresh, expectedFresh);
        // Checked separately, because expectedFresh takes id and ident from the defaults of
        // TxtModel and would follow them if they changed.
        QCOMPARE(fresh.id, 0);
        QCOMPARE(fresh.ident, 0);

        // Language 2 and the filled-in fields differ from what a fresh option gets, so an edit
        // that rebuilt the record instead of changing the stored one would be noticed.
        const TxtModel stored{.id = 41,
                              .langId = 2,
                              .ident = 9,
                              .txtName = QStringLiteral("Alt"),
                              .txtSys = QStringLiteral("SYS"),
                              .txtShortTerm = QStringLiteral("A"),
                              .txtArt = QStringLiteral("schluesseltyp"),
                              .txtIcon = QStringLiteral("vpn_key"),
                              .txtSort = 3,
                              .txtCode = 5,
                              .txtTenantId = 3,
                              .txtGui = QStringLiteral("g"),
                              .txtPlz2 = QStringLiteral("p"),
                              .txtDel = false};
        // None of these is a number, and each clears txtSort; the stored 3 must not survive.
        for (const QString& sort : {QString(), QStringLiteral("drei"), QStringLiteral("  ")}) {
            const TxtModel edited = txtOptionFromDialog(stored, QStringLiteral("schluesseltyp"),
                                                        QStringLiteral("Neu"), QStringLiteral(" N "), sort);
            // Starting from a copy of stored means that every field not changed here is expected
            // to come back as it was.
            TxtModel expected = stored;
            expected.txtName = QStringLiteral("Neu");
            expected.txtShortTerm = QStringLiteral("N");
            expected.txtSort = std::nullopt;
            QCOMPARE(edited, expected);
        }
    }
};

ORV_TEST_MAIN(TestKeySettingsForms)

} // namespace tst_key_settings_forms

#include "tst_key_settings_forms.moc"
