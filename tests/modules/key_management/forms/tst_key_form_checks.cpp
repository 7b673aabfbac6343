/*
 * Checks the rules behind the key form without creating a widget: the text validators, the date
 * range test, the bounds of a date filter option and the grid's date format. For the validators, a
 * table gives the kind of check, the language, the text and the expected message; a factory
 * function turns the kind into a validator, and an empty message stands for acceptance. The date
 * tests build their instants in UTC and expect answers in the application's own zone. That zone
 * has to be initialised before any test runs, which the entry function does after giving the
 * process a different one.
 */
#include <QCoreApplication>
#include <QTest>

#include <ctime>

#include "core/l10n/app_localizations.h"
#include "core/time/app_time.h"
#include "modules/key_management/services/form_kit/grid_filter_options.h"
#include "modules/key_management/services/form_kit/key_form_validators.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_form_checks {

namespace {

// Built from its code point because in a literal it cannot be told from an ordinary blank. The
// rows use it to show that the checks treat it as white space.
const QString kNbsp = QString(QChar(0x00A0));

// Turns a row's kind into the matching factory call. A kind not listed here falls through to the
// multiline check, so a misspelt kind in the table is tested against the multiline rules instead
// of being reported.
KeyFieldValidator validator(const QString& kind, AppLanguage language) {
    // The language is captured by value, since the validator calls this lambda after validator()
    // has returned. The written return type keeps it a reference; a deduced one would be a copy.
    KeyMessageLanguage l10n = [language]() -> const AppLocalizations& {
        return AppLocalizations::of(language);
    };
    if (kind == u"safe")
        return KeyFormValidators::optionalSafeText(l10n);
    // The label goes into the message untranslated, which is why the English row expects "Vorname
    // is required".
    if (kind == u"required")
        return KeyFormValidators::requiredSafeText(l10n, QStringLiteral("Vorname"));
    if (kind == u"int")
        return KeyFormValidators::optionalInteger(l10n);
    if (kind == u"decimal")
        return KeyFormValidators::optionalDecimal(l10n);
    if (kind == u"serial")
        return KeyFormValidators::serialNumber(l10n);
    if (kind == u"email")
        return KeyFormValidators::optionalEmail(l10n);
    if (kind == u"phone")
        return KeyFormValidators::optionalPhone(l10n);
    return KeyFormValidators::optionalMultiline(l10n);
}

// 10:00 UTC on a March day, in epoch milliseconds.
qint64 utcMillis(int day, int hour, int minute = 0, int second = 0, int ms = 0) {
    // Year and month are fixed. Zurich is at UTC+1 on all the days used here, as summer time
    // starts only on 30 March 2025, so utcMillis(2, 23) is midnight at the start of 3 March there.
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute, second, ms), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

class TestKeyFormChecks : public QObject {
    Q_OBJECT

private slots:
    void validators_data();
    void validators();
    void messagesFollowTheLanguageAtCheckTime();
    void dateInRange_data();
    void dateInRange();
    void dateFilterBounds();
    void gridDateFormat();
};

// The expected messages are written out instead of being looked up in AppLocalizations, so a
// changed translation fails here too.
void TestKeyFormChecks::validators_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<AppLanguage>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted

    const QString injectionDe = QStringLiteral("Ungültige Sonderzeichen erkannt");
    const QString injectionEn = QStringLiteral("Invalid special characters detected");
    const QString safeDe = QStringLiteral("Ungültige Zeichen im Text");
    const QString safeEn = QStringLiteral("Invalid characters in text");
    const QString intDe = QStringLiteral("Bitte nur Zahlen eingeben");
    const QString decimalEn = QStringLiteral("Please enter a valid amount");
    const QString tooLargeDe = QStringLiteral("Die Zahl ist zu gross (höchstens 2147483647)");
    const QString tooLargeEn = QStringLiteral("The number is too large (at most 2147483647)");
    const QString serialDe = QStringLiteral("Bitte eine Laufnummer ab 1 eingeben");
    const QString serialEn = QStringLiteral("Please enter a serial number of 1 or more");
    const QString emailDe = QStringLiteral("Bitte eine gültige E-Mail eingeben");
    const QString phoneDe = QStringLiteral("Nur Ziffern, +, -, / und Leerzeichen erlaubt");
    const QString phoneEn = QStringLiteral("Only digits, +, -, / and spaces are allowed");
    const auto de = AppLanguage::de;
    const auto en = AppLanguage::en;

    struct Row {
        const char* name;
        QString kind;
        AppLanguage language;
        QString text;
        QString message;
    };
    // A validator gives one answer per text, so the rows also fix the order of its checks.
    // "2147483648" consists of digits and gets the size message, while "1a" in a serial field gets
    // the numbers-only message, not the one about starting at 1. Leading zeros do not count
    // towards the size: "0002147483647" is accepted.
    const QList<Row> rows{
        // Blank text passes every optional check and fails the required one.
        {"optional null", "safe", de, QString(), {}},
        {"optional empty email", "email", de, "", {}},
        {"optional blanks phone", "phone", de, "   ", {}},
        {"optional no-break blank int", "int", de, kNbsp + kNbsp, {}},
        {"optional blank multiline", "multiline", de, "\t\n", {}},
        {"required de", "required", de, " ", "Vorname ist erforderlich"},
        {"required en", "required", en, QString(), "Vorname is required"},
        {"required filled", "required", de, "Anna", {}},
        // The injection message wins over the safe-text one.
        {"apostrophe safe", "safe", de, "O'Neill", injectionDe},
        {"apostrophe required en", "required", en, "O'Neill", injectionEn},
        {"apostrophe email", "email", de, "o'neill@example.org", injectionDe},
        {"apostrophe phone", "phone", en, "0'1", injectionEn},
        {"apostrophe multiline", "multiline", de, "O'Neill", injectionDe},
        {"statement word any case", "multiline", de, "Schrank im Update-Raum", injectionDe},
        {"word inside a longer word", "multiline", de, "Updatefenster", {}},
        {"plural is another word", "multiline", de, "Updates", {}},
        {"word after an umlaut", "multiline", de, QString::fromUtf8("ÄDROP"), injectionDe},
        {"comment with blank", "multiline", de, "a -- b", injectionDe},
        {"comment without blank", "multiline", de, "a--b", {}},
        {"comment at the end, not trimmed", "multiline", de, "abc -- ", injectionDe},
        {"comment at the very end", "multiline", de, "abc --", {}},
        {"comment with no-break blank", "multiline", en, "a --" + kNbsp + "b", injectionEn},
        {"comment with newline", "multiline", de, "a --\nb", injectionDe},
        {"script tag", "multiline", de, "< Script>", injectionDe},
        {"script scheme", "multiline", de, "JavaScript :", injectionDe},
        {"template", "multiline", de, "${x}", injectionDe},
        {"backslash", "multiline", de, "a\\b", injectionDe},
        // Safe text.
        {"safe address", "safe", de, QString::fromUtf8("Müller-Lüdenscheidt, 3. OG (Nord) #12 & Co."), {}},
        {"safe diaeresis", "safe", de, QString::fromUtf8("Zoë"), {}},
        {"safe no-break blank", "safe", de, "Hans" + kNbsp + "Muster", {}},
        {"safe colon", "safe", de, "Raum: 12", safeDe},
        {"safe percent", "safe", en, "100%", safeEn},
        {"safe underscore", "safe", de, "Haus_2", safeDe},
        {"safe euro", "safe", de, QString::fromUtf8("12 €"), safeDe},
        {"safe final newline", "required", de, "Anna\n", {}},
        // Integers and amounts.
        {"int trimmed", "int", de, " 42 ", {}},
        {"int inner blank", "int", de, "4 2", intDe},
        {"int negative", "int", de, "-1", intDe},
        {"int fraction", "int", de, "1.0", intDe},
        {"int arabic-indic digits", "int", de, QString::fromUtf8("٤٢"), intDe},
        {"int final newline inside", "int", de, "42\nx", intDe},
        // Integers go to 32-bit wire fields.
        {"int largest 32-bit", "int", de, "2147483647", {}},
        {"int largest with leading zeros", "int", de, " 0002147483647 ", {}},
        {"int one past 32 bits", "int", de, "2147483648", tooLargeDe},
        {"int all 32 bits set", "int", en, "4294967295", tooLargeEn},
        {"int beyond 64 bits", "int", de, "12345678901234567890", tooLargeDe},
        // Serial numbers count from 1.
        {"serial 1", "serial", de, " 1 ", {}},
        {"serial largest", "serial", de, "2147483647", {}},
        {"serial 0", "serial", de, "0", serialDe},
        {"serial zeros", "serial", en, "000", serialEn},
        {"serial blank", "serial", de, " ", serialDe},
        {"serial too large", "serial", de, "2147483648", tooLargeDe},
        {"serial letters", "serial", de, "1a", intDe},
        {"decimal comma", "decimal", en, "12,50", {}},
        {"decimal point", "decimal", en, "12.50", {}},
        {"decimal no whole part", "decimal", en, ",5", decimalEn},
        {"decimal no fraction", "decimal", en, "12.", decimalEn},
        {"decimal thousands", "decimal", en, "1.000,50", decimalEn},
        {"decimal negative", "decimal", en, "-3", decimalEn},
        // E-mail and phone.
        {"email plain", "email", de, "anna.muster@example.ch", {}},
        {"email short top level", "email", de, "anna@example.c", emailDe},
        {"email umlaut domain", "email", de, QString::fromUtf8("anna@exämple.ch"), emailDe},
        {"email semicolon", "email", de, "anna;x@example.ch", injectionDe},
        {"phone international", "phone", de, "+00 11 222 33 44", {}},
        {"phone with marks", "phone", de, "(011) 222/33-44", {}},
        {"phone two pluses", "phone", en, "++00 11 222 33 44", phoneEn},
        {"phone with words", "phone", de, "011 222 33 44 intern", phoneDe},
    };
    // Values are matched to columns by position. Kind, text and message are all strings, so
    // swapping two of them here would pass the type check and only show up as wrong results.
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.kind << r.language << r.text << r.message;
}

void TestKeyFormChecks::validators() {
    QFETCH(QString, kind);
    QFETCH(AppLanguage, language);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The check is called directly, without a field around it; an answer without a value means
    // that the text is accepted.
    const std::optional<QString> answer = validator(kind, language)(text);
    QCOMPARE(answer.value_or(QString()), message);
    // A null and an empty QString compare equal, so the line above cannot tell "no message" from
    // an empty one. This line does: accepted text must give no value at all.
    QCOMPARE(answer.has_value(), !message.isEmpty());
}

// Uses a single validator throughout. The lambda holds a reference to current, so each assignment
// below changes what the next check sees; a validator that fetched its message when it was created
// would still answer in German after the switch to French.
void TestKeyFormChecks::messagesFollowTheLanguageAtCheckTime() {
    AppLanguage current = AppLanguage::de;
    const KeyFieldValidator check = KeyFormValidators::optionalInteger(
        [&current]() -> const AppLocalizations& { return AppLocalizations::of(current); });
    QCOMPARE(check(QStringLiteral("x")), QStringLiteral("Bitte nur Zahlen eingeben"));
    current = AppLanguage::fr;
    QCOMPARE(check(QStringLiteral("x")), QStringLiteral("Veuillez saisir uniquement des chiffres"));
    current = AppLanguage::it;
    QCOMPARE(check(QStringLiteral("x")), QStringLiteral("Inserisci solo numeri"));
}

void TestKeyFormChecks::dateInRange_data() {
    QTest::addColumn<qint64>("instant");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<bool>("passes");

    // The range 3 to 5 March 2025 in Zurich (UTC+1).
    QTest::newRow("start of the first day") << utcMillis(2, 23) << true << true;
    // 22:59:59.999 UTC is 23:59:59.999 in Zurich, the last millisecond of 2 March and thus one too
    // early.
    QTest::newRow("just before the first day") << utcMillis(2, 22, 59, 59, 999) << true << false;
    // The last day counts in full, up to the millisecond before midnight in Zurich.
    QTest::newRow("end of the last day") << utcMillis(5, 22, 59, 59, 999) << true << true;
    QTest::newRow("start of the next day") << utcMillis(5, 23) << true << false;
    // An instant of 0 stands for a missing date: a set range drops it, and without a range it
    // passes like the others.
    QTest::newRow("no date, filter on") << qint64(0) << true << false;
    QTest::newRow("no date, filter off") << qint64(0) << false << true;
    QTest::newRow("any date, filter off") << utcMillis(20, 10) << false << true;
    // About 285,000 years after 1970. The answer must be a plain false even for a value this far
    // out.
    QTest::newRow("beyond the calendar") << qint64(9'000'000'000'000'000) << true << false;
}

void TestKeyFormChecks::dateInRange() {
    QFETCH(qint64, instant);
    QFETCH(bool, filtered);
    QFETCH(bool, passes);
    // The picker's answer: midnights in Zurich; the end's time of day does not matter.
    const std::optional<GridDateRange> range =
        filtered ? std::optional(
                       GridDateRange{AppTime::dateTime(2025, 3, 3), AppTime::dateTime(2025, 3, 5, 9, 30)})
                 : std::nullopt;
    // The range ends at 9:30 on 5 March, yet the row "end of the last day" has to pass. The
    // comparison must therefore go by calendar days; taking the end literally would cut off most
    // of that day.
    QCOMPARE(gridDateInRange(instant, range), passes);
}

void TestKeyFormChecks::dateFilterBounds() {
    // No callback is needed, as nothing here reports a change, and the value is left out to see
    // that it starts unset.
    const GridDateRangeFilterOption option(QStringLiteral("Ausgabe"), nullptr);
    QCOMPARE(option.firstDate, AppTime::dateTime(2000, 1, 1));
    QVERIFY(!option.value);
    QCOMPARE(option.firstDate.timeZone(), AppTime::zone());
    // The last date lies about 3650 days ahead. A day of slack on either side allows for rounding
    // to a day and for the time that passes between building the option and reading the clock.
    QVERIFY(option.lastDate > AppTime::now().addDays(3649));
    QVERIFY(option.lastDate < AppTime::now().addDays(3651));
}

// The value handed in is in UTC, so it has to be converted before it is printed; formatted as it
// stands, it would read 02.03.2025.
void TestKeyFormChecks::gridDateFormat() {
    // 23:30 UTC on 2 March is 3 March in Zurich (and in Tokyo already later).
    QCOMPARE(formatGridDate(QDateTime(QDate(2025, 3, 2), QTime(23, 30), Qt::UTC)),
             QStringLiteral("03.03.2025"));
}

static int keyFormChecksMain(int argc, char** argv) {
    // The machine's zone must not matter.
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library take up the new TZ value. It comes before the application object and
    // AppTime::initialize(), so that neither starts out with the machine's zone.
    tzset();
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    TestKeyFormChecks test;
    return QTest::qExec(&test, argc, argv);
}
ORV_TEST_MAIN_FUNCTION(keyFormChecksMain)

} // namespace tst_key_form_checks

#include "tst_key_form_checks.moc"
