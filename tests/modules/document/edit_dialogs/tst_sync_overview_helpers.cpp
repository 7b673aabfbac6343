/*
 * Checks the helpers behind the sync overview: date formatting, file name and modification time
 * lookup, and the text and colour for each sync state. The helpers are called directly, with
 * localizations and colour schemes passed in. The date test changes the process-wide TZ variable
 * and puts it back at its end, so the tests after it see the machine's own zone. The state test is
 * driven by rows whose columns are indexed by position, which ties the data method to the arrays
 * in the test body.
 */
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/time/app_time.h"
#include "modules/document/services/sync_overview/document_sync_overview_helpers.h"
#include "support/meta_types.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_sync_overview_helpers {} // namespace tst_sync_overview_helpers

namespace tst_sync_overview_helpers {

namespace {

const AppLocalizations& de = AppLocalizations::of(AppLanguage::de);

// The text must end in Z: without a zone designator Qt::ISODate yields local time, and the
// expected strings would shift with the machine.
QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

class SyncOverviewHelpersTest : public QObject {
    Q_OBJECT

private slots:
    // The hour summer time ends: two instants an hour apart read the same
    // wall clock in the application zone, whatever zone the machine has.
    void datesReadInTheApplicationZone() {
        QCOMPARE(DocumentSyncOverviewHelpers::formatDateOrDash(std::nullopt, de), QStringLiteral("-"));
        // Summer time still holds at 00:30Z, so two hours are added; at 01:30Z only one is. Both
        // give 02:30.
        const QDateTime first = utc("2024-10-27T00:30:00Z");
        const QDateTime second = utc("2024-10-27T01:30:00Z");
        QCOMPARE(first.secsTo(second), 3600);
        // A null array means TZ was not set at all, which differs from set but empty; the restore
        // below relies on that difference.
        const QByteArray zone = qgetenv("TZ");
        for (const char* machineZone : {"UTC", "Asia/Tokyo"}) {
            qputenv("TZ", machineZone);
            // Makes the C library read TZ again. If the machine's zone leaked into the result, the
            // first instant would read 00:30 under UTC and 09:30 under Tokyo.
            tzset();
            QCOMPARE(DocumentSyncOverviewHelpers::formatDate(first, de), QStringLiteral("27.10.2024 02:30"));
            QCOMPARE(DocumentSyncOverviewHelpers::formatDate(second, de), QStringLiteral("27.10.2024 02:30"));
            QCOMPARE(DocumentSyncOverviewHelpers::formatDateOrDash(second, de),
                     DocumentSyncOverviewHelpers::formatDate(second, de));
        }
        // March is still winter time, so 13:07Z becomes 14:07. TZ is still Asia/Tokyo from the
        // last round of the loop.
        const QString english = DocumentSyncOverviewHelpers::formatDate(
            utc("2024-03-05T13:07:00Z"), AppLocalizations::of(AppLanguage::en));
        QCOMPARE(english, QStringLiteral("Mar 5, 2024 14:07"));
        zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
        tzset();
    }

    void filesGoneOrFound() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("w")));
        const QString path = dir.filePath(QStringLiteral("w/Bericht.docx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        QCOMPARE(DocumentSyncOverviewHelpers::fileName(path), QStringLiteral("Bericht.docx"));
        const std::optional<QDateTime> modified = DocumentSyncOverviewHelpers::safeLastModifiedUtc(path);
        QVERIFY(modified);
        QCOMPARE(modified->timeSpec(), Qt::UTC);
        QVERIFY(qAbs(modified->secsTo(QDateTime::currentDateTimeUtc())) < 24 * 3600);
        QVERIFY(QFile::remove(path));
        // A missing file and an empty path both give no value instead of an error or an invalid
        // date.
        QCOMPARE(DocumentSyncOverviewHelpers::safeLastModifiedUtc(path), std::nullopt);
        QCOMPARE(DocumentSyncOverviewHelpers::safeLastModifiedUtc(QString()), std::nullopt);
    }

    void statesHaveTextsAndColours_data() {
        QTest::addColumn<DocumentSyncState>("state");
        // Four texts per row in the order German, English, French, Italian; the languages array in
        // the test must keep the same order.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("role"); // 0 secondary, 1 primary, 2 tertiary, 3 error
        QTest::newRow("synced") << DocumentSyncState::synced
                                << QStringList{"Synchron", "Synchronized", "Synchronisé", "Sincronizzato"}
                                << 0;
        QTest::newRow("localNewer") << DocumentSyncState::localNewer
                                    << QStringList{"Lokal geändert", "Locally modified", "Modifié localement",
                                                   "Modificato localmente"}
                                    << 1;
        QTest::newRow("serverNewer") << DocumentSyncState::serverNewer
                                     << QStringList{"Server neuer", "Server is newer", "Serveur plus récent",
                                                    "Server più recente"}
                                     << 2;
        QTest::newRow("conflict") << DocumentSyncState::conflict
                                  << QStringList{"Konflikt", "Conflict", "Conflit", "Conflitto"} << 3;
    }
    void statesHaveTextsAndColours() {
        QFETCH(DocumentSyncState, state);
        QFETCH(QStringList, texts);
        QFETCH(int, role);
        const AppLanguage languages[] = {AppLanguage::de, AppLanguage::en, AppLanguage::fr, AppLanguage::it};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(DocumentSyncOverviewHelpers::statusText(state, AppLocalizations::of(languages[i])),
                     texts[i]);
        // The same role must pick the matching colour in both themes: role 1, for instance, is the
        // primary colour of whichever scheme is passed.
        for (const ColorScheme& scheme : {buildLightTheme().colorScheme, buildDarkTheme().colorScheme}) {
            const Argb expected[] = {scheme.secondary, scheme.primary, scheme.tertiary, scheme.error};
            QCOMPARE(DocumentSyncOverviewHelpers::statusColor(state, scheme), expected[role]);
        }
    }
};

ORV_TEST_GUILESS_MAIN(SyncOverviewHelpersTest)

} // namespace tst_sync_overview_helpers

#include "tst_sync_overview_helpers.moc"
