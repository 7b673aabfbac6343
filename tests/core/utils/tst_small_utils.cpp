/*
 * Tests small helpers: the URL rule, colour conversion, initials, field labels and opening a
 * folder in the file manager. The first four are checked by plain calls, mostly from data tables.
 * The folder tests await a yes or no through the event loop and compare what was logged; a shell
 * script written by writeRecorder() takes the explorer's place and leaves its argument in a file.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/l10n/app_localizations.h"
#include "core/l10n/field_label_localizer.h"
#include "core/services/system/open_in_file_manager_helper.h"
#include "core/utils/color_super_utils.h"
#include "core/utils/string_super_utils.h"
#include "core/utils/url_rules.h"
#include "support/await_answer.h"
#include "support/log_recorder.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_small_utils {
using orv::test::awaitOne;
using orv::test::LogRecorder;

class TestSmallUtils : public QObject {
    Q_OBJECT

private slots:
    void httpsOrLoopback_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://docs.example.test/rest" << true;
        // QUrl turns the scheme and the host into lower case when it parses them, so spelling in
        // capitals makes no difference.
        QTest::newRow("https in capitals") << "HTTPS://DOCS.EXAMPLE.TEST" << true;
        QTest::newRow("http localhost") << "http://localhost:5002" << true;
        QTest::newRow("http localhost in capitals") << "http://LocalHost:5002" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:5002" << true;
        QTest::newRow("http elsewhere in 127/8") << "http://127.1.2.3" << true;
        QTest::newRow("http ::1") << "http://[::1]:5002" << true;
        QTest::newRow("http elsewhere") << "http://docs.example.test" << false;
        QTest::newRow("http private address") << "http://192.168.1.10" << false;
        QTest::newRow("http any address") << "http://0.0.0.0" << false;
        // The host has to match as a whole. A test of how it begins would let this row and the
        // next one through.
        QTest::newRow("loopback name as a prefix") << "http://localhost.example.test" << false;
        QTest::newRow("loopback address as a prefix") << "http://127.0.0.1.example.test" << false;
        QTest::newRow("other scheme to loopback") << "ftp://127.0.0.1" << false;
        QTest::newRow("secure web socket") << "wss://docs.example.test" << false;
        // The right scheme is not enough: the host here is empty.
        QTest::newRow("no host") << "https:///api" << false;
        // QUrl reads localhost as the scheme and 5002 as the path, so this text has neither an
        // accepted scheme nor a host.
        QTest::newRow("no scheme") << "localhost:5002" << false;
        QTest::newRow("empty") << "" << false;
    }
    void httpsOrLoopback() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(UrlRules::isHttpsOrLoopback(QUrl(url)), allowed);
    }

    void hexToColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("expected");
        // Colours are 0xAARRGGBB. Six digits carry no alpha, so FF is put in front and the colour
        // is opaque.
        QTest::newRow("opaque with #") << "#0DA8FF" << 0xFF0DA8FFu;
        QTest::newRow("lower case") << "0da8ff" << 0xFF0DA8FFu;
        // With eight digits the first two are the alpha: 80 is 128 of 255.
        QTest::newRow("half transparent") << "800DA8FF" << 0x800DA8FFu;
        QTest::newRow("every # removed") << "##0D#A8FF" << 0xFF0DA8FFu;
        // Three digits are not doubled as in CSS, nor is an alpha added: FFF is simply the number
        // 0xFFF, with alpha 0.
        QTest::newRow("three digits are a number") << "#FFF" << 0x00000FFFu;
        // Nine digits exceed 32 bits; the leading 1 is cut off and 23456789 remains.
        QTest::newRow("lowest 32 bits") << "123456789" << 0x23456789u;
        // Text that is not a hex number gives opaque white, as do the rows below.
        QTest::newRow("not hex") << "#xyz" << 0xFFFFFFFFu;
        QTest::newRow("empty") << "" << 0xFFFFFFFFu;
        QTest::newRow("only #") << "#" << 0xFFFFFFFFu;
        QTest::newRow("sign") << "-1" << 0xFFFFFFFFu;
        // Number parsers often accept a sign, or 0x in base 16. Here either makes the whole text
        // unreadable, so a bare conversion would not satisfy these rows.
        QTest::newRow("plus sign") << "+0DA8FF" << 0xFFFFFFFFu;
        QTest::newRow("blank inside") << "0DA 8FF" << 0xFFFFFFFFu;
        QTest::newRow("0x prefix") << "0x0DA8FF" << 0xFFFFFFFFu;
    }
    void hexToColor() {
        QFETCH(QString, text);
        QFETCH(quint32, expected);
        QCOMPARE(ColorSuperUtils::hexToColor(text), expected);
    }

    void colorToHex() {
        // Goes through the white fallback first, so the result shows that the alpha is written
        // even when it is FF.
        QCOMPARE(ColorSuperUtils::colorToHex(ColorSuperUtils::hexToColor(QStringLiteral("#xyz"))),
                 QStringLiteral("#FFFFFFFF"));
        QCOMPARE(ColorSuperUtils::colorToHex(0xFFFF0000u), QStringLiteral("#FFFF0000"));
        // Small values are padded with zeros to eight digits; otherwise the alpha could not be
        // told from the colour.
        QCOMPARE(ColorSuperUtils::colorToHex(0x0000000Fu), QStringLiteral("#0000000F"));
        QCOMPARE(ColorSuperUtils::colorToHex(0x800da8ffu), QStringLiteral("#800DA8FF"));
        // Half of 255 is 127.5, which is rounded up to 128, or 0x80; cutting it off would give 7F.
        // Red, green and blue stay as they were.
        QCOMPARE(argbWithOpacity(0xFF123456u, 0.5), 0x80123456u);
    }

    // Initials are at most two characters, counted as code points and not as QChars. U+1D49C takes
    // two QChars, so the last row expects four QChars; cutting after two would lose the second
    // character.
    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // A single word gives its first two characters, while several words give the first
        // character of each of the first two.
        QTest::newRow("one word with blanks") << "  anna  "
                                              << "AN";
        QTest::newRow("three words") << "Anna Maria Muster"
                                     << "AM";
        QTest::newRow("one character") << "x"
                                       << "X";
        QTest::newRow("tabs and newlines") << "anna\t\n maria"
                                           << "AM";
        QTest::newRow("empty") << ""
                               << "?";
        // Blanks alone count as no name and give the same question mark as an empty text.
        QTest::newRow("blank") << " \t "
                               << "?";
        QTest::newRow("umlaut") << QStringLiteral("östen ärni") << QStringLiteral("ÖÄ");
        // A character outside the basic plane is never cut in half.
        QTest::newRow("surrogate pair")
            << QStringLiteral("\U0001D49C\U0001D49Cb") << QStringLiteral("\U0001D49C\U0001D49C");
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(StringSuperUtils::initials(name), expected);
    }

    // The keys are German field names, and the language decides the label. A label can differ from
    // its key even in German, as the Geburtsdatum-Text and Staatsangehörigkeit rows show.
    void fieldLabels_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Straße en") << QStringLiteral("Straße") << AppLanguage::en << "Street";
        QTest::newRow("E-Mail de") << "E-Mail" << AppLanguage::de << "E-Mail";
        QTest::newRow("E-Mail fr") << "E-Mail" << AppLanguage::fr << "E-mail";
        QTest::newRow("Geburtsdatum-Text de")
            << "Geburtsdatum-Text" << AppLanguage::de << "Geburtsdatum (Text)";
        QTest::newRow("Haus-Nr. it") << "Haus-Nr." << AppLanguage::it << "Numero civico";
        // The blanks around the key do not matter.
        QTest::newRow("name is last name") << " Name " << AppLanguage::en << "Last name";
        QTest::newRow("PLZ fr") << "PLZ" << AppLanguage::fr << "NPA";
        QTest::newRow("typographic apostrophe")
            << "Anrede" << AppLanguage::fr << QStringLiteral("Formule d’appel");
        QTest::newRow("Staatsangehörigkeit")
            << QStringLiteral("Staatsangehörigkeit") << AppLanguage::de << QStringLiteral("Nationalität");
        // A key without a known label gives back the caller's fallback text, so the user sees
        // something in any case.
        QTest::newRow("Konto falls back") << "Konto" << AppLanguage::de << "fallback";
        // Punctuation and blanks alone leave nothing to look up.
        QTest::newRow("punctuation only") << "-./ " << AppLanguage::en << "fallback";
        QTest::newRow("empty") << "" << AppLanguage::en << "fallback";
    }
    void fieldLabels() {
        QFETCH(QString, key);
        QFETCH(AppLanguage, language);
        QFETCH(QString, expected);
        QCOMPARE(
            FieldLabelLocalizer::resolve(AppLocalizations::of(language), key, QStringLiteral("fallback")),
            expected);
    }

    // A stand-in explorer (a real program) records the argument it got.
    void openDirectoryStartsExplorerWithBackslashes() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The blank in the name matters: an argument split at it would reach the script as
        // several, and $1 would end at "work".
        const QString folder = dir.filePath(QStringLiteral("work copies/a"));
        QVERIFY(QDir().mkpath(folder));
        const QString record = dir.filePath(QStringLiteral("argument.txt"));
        const QString program = writeRecorder(dir, record);

        ExplorerFileManagerLauncher launcher(program);
        const bool opened = awaitOne<bool>([&](QObject* context, Callback<bool> done) {
            OpenInFileManagerHelper::openDirectory(folder, launcher, context, done);
        });
        QCOMPARE(opened, true);

        // The script is a process of its own and may finish after the answer has come, so the test
        // polls. The size of a missing file is 0, which keeps the wait going.
        QTRY_VERIFY(QFileInfo(record).size() > 0);
        QFile f(record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString expected = folder;
        expected.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // The script prints no newline, so the file holds the argument and nothing else.
        QCOMPARE(QString::fromUtf8(f.readAll()), expected);
    }

    void openDirectoryOfMissingFolderLogsAndAnswersFalse() {
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("argument.txt"));
        // The program would work if it were started, so a missing record shows that the launcher
        // was never reached.
        ExplorerFileManagerLauncher launcher(writeRecorder(dir, record));
        LogRecorder log;
        const QString missing = dir.filePath(QStringLiteral("missing"));
        const bool opened = awaitOne<bool>([&](QObject* context, Callback<bool> done) {
            OpenInFileManagerHelper::openDirectory(missing, launcher, context, done);
        });
        QCOMPARE(opened, false);
        QVERIFY(!QFile::exists(record));
        // One warning in the application log (and so in the debug console).
        QCOMPARE(log.entries.size(), 1);
        const DebugLogEntry& e = log.entries.first();
        QCOMPARE(e.level, LogLevel::warning);
        QCOMPARE(e.message, QStringLiteral("Directory does not exist"));
        QCOMPARE(e.source, QStringLiteral("OpenInFileManagerHelper/openDirectory"));
        QCOMPARE(e.data, (LogData{{QStringLiteral("path"), missing}}));
    }

    void openDirectoryWhenTheLauncherFails() {
        QTemporaryDir dir;
        // Here the folder exists and the program does not, so the check for the folder passes and
        // the start itself fails.
        ExplorerFileManagerLauncher launcher(dir.filePath(QStringLiteral("no-such-program")));
        LogRecorder log;
        const bool opened = awaitOne<bool>([&](QObject* context, Callback<bool> done) {
            OpenInFileManagerHelper::openDirectory(dir.path(), launcher, context, done);
        });
        QCOMPARE(opened, false);
        const QList<DebugLogEntry> errors = log.at(LogLevel::error);
        // The total is compared as well as the errors, so an extra entry at another level would
        // fail the test. The size check also guards errors[0].
        QCOMPARE(log.entries.size(), 1);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].message, QStringLiteral("openDirectory failed"));
        QCOMPARE(errors[0].source, QStringLiteral("OpenInFileManagerHelper/openDirectory"));
        // The text of the error is not fixed here, only that there is one.
        QVERIFY(errors[0].error.has_value() && !errors[0].error->isEmpty());
        QVERIFY(errors[0].data.contains(std::pair{QStringLiteral("path"), QVariant(dir.path())}));
    }

    // The failing program leads to an answer, but the context is destroyed at the end of the
    // block, before the test runs the event loop. called lives outside the block, so a late
    // callback could still set it.
    void noAnswerAfterTheContextIsGone() {
        QTemporaryDir dir;
        ExplorerFileManagerLauncher launcher(dir.filePath(QStringLiteral("no-such-program")));
        bool called = false;
        {
            QObject context;
            OpenInFileManagerHelper::openDirectory(dir.path(), launcher, &context,
                                                   [&](bool) { called = true; });
        }
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

private:
    // Writes a script that stores its first argument in record. It fills a .tmp file and then
    // renames it, so the polling test sees either no record or a complete one. The path stands in
    // single quotes and must not contain one itself. If the script cannot be written, the returned
    // path is empty.
    static QString writeRecorder(const QTemporaryDir& dir, const QString& record) {
        const QString path = dir.filePath(QStringLiteral("explorer.sh"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // arg() replaces each %1 with the record path; %s is no place marker for it and reaches
        // printf unchanged.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                    .arg(record)
                    .toUtf8());
        // Closed before use, as buffered text must be on disk and Linux refuses to run a file that
        // is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

ORV_TEST_GUILESS_MAIN(TestSmallUtils)

} // namespace tst_small_utils

#include "tst_small_utils.moc"
