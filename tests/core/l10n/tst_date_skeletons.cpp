/*
 * Checks formatDateSkeleton row by row: a locale name, a skeleton and a date go in, and the text
 * that comes out must match exactly. Qt Test runs the _data function first to fill a table, then
 * calls the test function of the same name once per row. The column names are the sole link
 * between the two, so a name or type changed in one must be changed in the other.
 */
#include <QTest>

#include "core/l10n/date_skeletons.h"
#include "support/test_main.h"

using namespace orv;

// QFETCH and the table columns carry values through Qt's meta type system. The macro has to stand
// at global scope, so it comes before the namespace opens.
Q_DECLARE_METATYPE(orv::DateSkeleton)

// Its own namespace: the tests of an area are compiled together.
namespace tst_date_skeletons {

// Dates written in every language the program speaks: the numeric form
// from the fixed table, the rest cut from each language's long form.
class TestDateSkeletons : public QObject {
    Q_OBJECT

private slots:
    void formatsEachLanguage_data();
    void formatsEachLanguage();
};

void TestDateSkeletons::formatsEachLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<DateSkeleton>("skeleton");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");

    // Day and month differ and are both below 13, so a swapped order shows: 5.3.2024 in German,
    // 3/5/2024 in US English. Single digits also reveal padding, as in the French 05/03/2024.
    const QDate march5(2024, 3, 5);
    const QDate november3(2025, 11, 3);
    struct Row {
        const char* locale;
        DateSkeleton skeleton;
        QDate date;
        const char* text;
    };
    const Row rows[] = {
        {"de", DateSkeleton::yMd, march5, "5.3.2024"},
        {"de", DateSkeleton::yMd, november3, "3.11.2025"},
        {"de", DateSkeleton::yMMMMEEEEd, november3, "Montag, 3. November 2025"},
        {"de", DateSkeleton::yMMMMd, november3, "3. November 2025"},
        {"de", DateSkeleton::E, november3, "Mo."},
        {"de", DateSkeleton::yMMMM, november3, "November 2025"},
        {"de", DateSkeleton::MMMd, november3, "3. Nov."},
        {"de_CH", DateSkeleton::yMd, march5, "5.3.2024"},
        {"en_US", DateSkeleton::yMd, march5, "3/5/2024"},
        {"en_US", DateSkeleton::yMMMMEEEEd, november3, "Monday, November 3, 2025"},
        {"en_US", DateSkeleton::yMMMMd, november3, "November 3, 2025"},
        {"en_US", DateSkeleton::E, november3, "Mon"},
        {"en_US", DateSkeleton::yMMMM, november3, "November 2025"},
        {"en_US", DateSkeleton::MMMd, november3, "Nov 3"},
        {"fr_FR", DateSkeleton::yMd, march5, "05/03/2024"},
        {"fr_FR", DateSkeleton::yMMMMEEEEd, november3, "lundi 3 novembre 2025"},
        {"fr_FR", DateSkeleton::yMMMM, november3, "novembre 2025"},
        {"fr_FR", DateSkeleton::MMMd, november3, "3 nov."},
        {"it_IT", DateSkeleton::yMd, march5, "5/3/2024"},
        {"it_IT", DateSkeleton::yMMMMEEEEd, november3, "lunedì 3 novembre 2025"},
        {"it_IT", DateSkeleton::yMMMM, november3, "novembre 2025"},
        {"it_IT", DateSkeleton::MMMd, november3, "3 nov"},
    };
    for (const Row& row : rows) {
        // The expected text is part of the row name because locale and skeleton alone repeat, as
        // in the two German yMd rows. It is read as UTF-8 for letters such as the ì in lunedì.
        QTest::addRow("%s %d %s", row.locale, int(row.skeleton), row.text)
            << QString::fromLatin1(row.locale) << row.skeleton << row.date << QString::fromUtf8(row.text);
    }
}

void TestDateSkeletons::formatsEachLanguage() {
    QFETCH(QString, locale);
    QFETCH(DateSkeleton, skeleton);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(formatDateSkeleton(date, skeleton, QLocale(locale)), text);
}

ORV_TEST_GUILESS_MAIN(TestDateSkeletons)

} // namespace tst_date_skeletons

#include "tst_date_skeletons.moc"
