/*
 * Checks the plain functions behind the distribution form, without widgets or a server. Records
 * are turned into form texts by distributionFormValues and back into a record by
 * buildDistributionFromForm, and the tests compare both directions, including which identity a
 * saved record gets. Two further tests cover the list of a person's keys: who counts as the same
 * person, in what order the records come, and how labels, search and filters treat ids without a
 * text. AppTime has to be initialised first because the tests build dates with it.
 */
#include <QtTest>

#include "core/time/app_time.h"
#include "modules/key_management/services/distribution_form.h"
#include "modules/key_management/services/person_key_overview.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_distribution_form {

namespace {

// The first text names an open distribution, the second a returned one; the status filter is given
// these same words.
const KeyStatusLabels kLabels{QStringLiteral("Ausgeliehen"), QStringLiteral("Zurückgegeben")};

// Mind the two ids: set goes into schluesselId, the key set lent out, and memberKey into keyId,
// the link to a person, where 0 means unlinked. A returned value of 0 means still open.
KeyDistribution stored(qint64 id, qint64 set, qint64 memberKey, const QString& first, const QString& last,
                       qint64 issued = 1000, qint64 returned = 0) {
    return KeyDistribution{.schluesselausgabeId = id,
                           .pfarreiId = 3,
                           .keyId = memberKey,
                           .schluesselId = set,
                           .schluesselausgabeAusgabe = issued,
                           .schluesselausgabeZurueck = returned,
                           .schluesselausgabeVorname = first,
                           .schluesselausgabeNachname = last};
}

// Keeps the order of the list, so comparing ids also checks the sorting.
QList<qint64> ids(const QList<KeyDistribution>& list) {
    QList<qint64> out;
    for (const KeyDistribution& d : list)
        out.append(d.schluesselausgabeId);
    return out;
}

} // namespace

class TestDistributionForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void splitPlzOrt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plz");
        QTest::addColumn<QString>("ort");
        QTest::newRow("code and place") << "3000 Bern"
                                        << "3000"
                                        << "Bern";
        // The first word is the code and the rest the place. Outer blanks go and inner runs shrink
        // to one, so "Zürich  Altstadt" becomes "Zürich Altstadt".
        QTest::newRow("runs of blanks") << "  8000   Zürich  Altstadt "
                                        << "8000"
                                        << "Zürich Altstadt";
        // A single word is taken as the code, whether it has digits or not; the place stays empty.
        QTest::newRow("place alone is the code") << "Bern"
                                                 << "Bern"
                                                 << "";
        QTest::newRow("blank") << "   "
                               << ""
                               << "";
        QTest::newRow("tab and no-break space") << "6000\t\u00a0Luzern"
                                                << "6000"
                                                << "Luzern";
    }
    void splitPlzOrt() {
        QFETCH(QString, text);
        QFETCH(QString, plz);
        QFETCH(QString, ort);
        // Qualified because the test slot of the same name hides the free function inside this
        // class.
        const PlzOrt split = orv::splitPlzOrt(text);
        QCOMPARE(split.plz, plz);
        QCOMPARE(split.ort, ort);
        // The save step splits the same way.
        DistributionFormValues v;
        v.postalCodeCity = text;
        // A new record without a stored one: the key set comes from the KeyModel and the id from
        // the last argument, neither of which matters for this comparison.
        const KeyDistribution saved = buildDistributionFromForm(v, std::nullopt, true, KeyModel{}, 1);
        QCOMPARE(saved.schluesselausgabePlz, plz);
        QCOMPARE(saved.schluesselausgabeOrt, ort);
    }

    // What a stored record puts into the form and what a save makes of the
    // form's texts again.
    void fillAndSaveTable_data() {
        QTest::addColumn<QString>("plz");
        QTest::addColumn<QString>("ort");
        QTest::addColumn<double>("depot");
        QTest::addColumn<QString>("filledPlace");
        QTest::addColumn<QString>("filledDepot");
        QTest::newRow("code and place") << "3000"
                                        << "Bern" << 0.0 << "3000 Bern"
                                        << "0.0";
        // Shows that the round trip is not symmetrical: an empty code and "Bern" fill the field
        // with "Bern", which the save reads as the code.
        QTest::newRow("place alone") << ""
                                     << "Bern" << 5.0 << "Bern"
                                     << "5.0";
        // A missing place leaves no trailing blank behind the code.
        QTest::newRow("fraction") << "3000"
                                  << "" << 2.5 << "3000"
                                  << "2.5";
    }
    void fillAndSaveTable() {
        QFETCH(QString, plz);
        QFETCH(QString, ort);
        QFETCH(double, depot);
        QFETCH(QString, filledPlace);
        QFETCH(QString, filledDepot);
        KeyDistribution d = stored(7, 4, 0, "Anna", "Muster");
        d.schluesselausgabePlz = plz;
        d.schluesselausgabeOrt = ort;
        d.schluesselausgabeDepot = depot;
        const DistributionFormValues v = distributionFormValues(d);
        QCOMPARE(v.postalCodeCity, filledPlace);
        QCOMPARE(v.depot, filledDepot);
        const KeyDistribution again = buildDistributionFromForm(v, d, false, std::nullopt, 1);
        // Follows the rule of splitPlzOrt, where a lone word counts as the code: with plz empty,
        // ort comes back in its position.
        QCOMPARE(again.schluesselausgabePlz, plz.isEmpty() ? ort : plz);
        QCOMPARE(again.schluesselausgabeDepot, depot);
    }

    void numbersAsTyped() {
        DistributionFormValues v;
        // A decimal comma and outer blanks are accepted. The value is stored as 12.5 and shown
        // again with a point, so the typed form is not kept.
        v.depot = QStringLiteral(" 12,50 ");
        v.serialNumber = QStringLiteral("12345678901234567890"); // beyond 64 bits
        KeyDistribution saved = buildDistributionFromForm(v, std::nullopt, true, KeyModel{}, 1);
        QCOMPARE(saved.schluesselausgabeDepot, 12.5);
        // The typed number exceeds 9223372036854775807, the largest signed 64-bit value, and
        // becomes 0 instead of a wrapped or clamped number.
        QCOMPARE(saved.schluesselausgabeLaufnummer, 0);
        QCOMPARE(distributionFormValues(saved).depot, QStringLiteral("12.5"));
        v.serialNumber = QStringLiteral("042");
        v.depot = QStringLiteral("abc");
        saved = buildDistributionFromForm(v, std::nullopt, true, KeyModel{}, 1);
        // Read as decimal in spite of the leading zero; as an octal number it would be 34.
        QCOMPARE(saved.schluesselausgabeLaufnummer, 42);
        QCOMPARE(saved.schluesselausgabeDepot, 0.0);
    }

    // A stored record stays in its own key set; a draft joins the selected
    // one; ids, member key and instants come from the record and the form.
    void savedIdentity() {
        const KeyModel nine{.schluesselId = 9, .pfarreiId = 3};
        const KeyDistribution four = stored(70, 4, 55, "Anna", "Muster", 0);
        DistributionFormValues v = distributionFormValues(four);
        QVERIFY(!v.issued); // an issue instant of 0 shows no date
        // Set 9 is selected and 99 offered as the id, yet the stored record keeps its set 4, id 70
        // and member key 55. The missing issue date goes back to 0 and is not replaced by today.
        KeyDistribution saved = buildDistributionFromForm(v, four, false, nine, 99);
        QCOMPARE(saved.schluesselId, 4);
        QCOMPARE(saved.schluesselausgabeId, 70);
        QCOMPARE(saved.keyId, 55);
        QCOMPARE(saved.schluesselausgabeAusgabe, 0);
        // Without a selected set the stored record still knows its own.
        QCOMPARE(buildDistributionFromForm(v, four, false, std::nullopt, 99).schluesselId, 4);

        const KeyDistribution draft = stored(1234, 9, 0, "", "", 5000);
        v = distributionFormValues(draft);
        v.returned = AppTime::dateTime(2025, 3, 4);
        // The flag marks the record as new. It keeps the draft's own id 1234, so 99 is used only
        // where there is no record at all, as in the last check.
        saved = buildDistributionFromForm(v, draft, true, nine, 99);
        QCOMPARE(saved.schluesselId, 9);
        QCOMPARE(saved.schluesselausgabeId, 1234);
        QCOMPARE(saved.schluesselausgabeAusgabe, 5000);
        QCOMPARE(saved.schluesselausgabeZurueck, AppTime::dateTime(2025, 3, 4).toMSecsSinceEpoch());
        QVERIFY(!saved.ts);
        QCOMPARE(buildDistributionFromForm(v, std::nullopt, true, nine, 99).schluesselausgabeId, 99);
    }

    // By member key the name plays no part; without one only unlinked
    // records of the same name (trimmed, any case) count; open first, then
    // the newest issue.
    void personsDistributions() {
        const QList<KeyDistribution> all{
            stored(1, 4, 0, "Anna", "Muster", 100, 150), stored(2, 4, 0, "anna", "MUSTER", 300),
            stored(3, 9, 55, "Anna", "Muster", 200),     stored(4, 9, 55, "Beat", "Frei", 400),
            stored(5, 9, 0, "Anna ", "Muster", 500),     stored(6, 9, 0, "Anna", "Muster", 250)};
        // Records 2 and 6 are open and come by issue, 300 before 250; record 1 was returned and
        // comes last. Record 5 is missing because its extra blank sits between first and last
        // name, where trimming the ends does not reach it, and 3 and 4 are linked to a member.
        QCOMPARE(ids(personKeyDistributions(QStringLiteral(" anna muster "), 0, all)),
                 (QList<qint64>{2, 6, 1}));
        QCOMPARE(ids(personKeyDistributions(QStringLiteral("Someone"), 55, all)), (QList<qint64>{4, 3}));
        // A blank name yields nothing, even when a member key is given.
        QVERIFY(personKeyDistributions(QStringLiteral("  "), 55, all).isEmpty());
    }

    // Labels by key-set id alone; search, choice filters and ranges.
    void personKeyTable() {
        const QHash<qint64, QString> keys =
            keySetLabels({KeyModel{.schluesselId = 4, .schluesselNummer = "A-4"}});
        const QHash<qint64, QString> uses{{1, "Dauer"}, {2, "Tag"}};
        KeyDistribution a = stored(1, 4, 0, "Anna", "Muster", 100);
        a.txtIdBenutzungsart = 1;
        KeyDistribution b = stored(2, 77, 4, "Anna", "Muster", 200, 300); // member key 4 names no set
        b.txtIdBenutzungsart = 3;                                         // an id without text
        b.schluesselausgabeFunktion = QStringLiteral("Sigrist");
        const QList<KeyDistribution> rows{a, b};
        // Set 77 has no label, so its id is shown. Member key 4 must not be mistaken for set 4,
        // which would give "A-4".
        QCOMPARE(personKeyLabel(keys, b), QStringLiteral("77"));
        // Only uses that occur in the rows and have a text are offered: "Tag" occurs in no row,
        // and id 3 has no text.
        QCOMPARE(personKeyTypeOfUseOptions(rows, uses), QStringList{"Dauer"});

        const auto filtered = [&](PersonKeyFilter f) {
            return ids(filterPersonKeys(rows, f, kLabels, keys, uses));
        };
        QCOMPARE(filtered({.search = "a-4"}), QList<qint64>{1});
        QCOMPARE(filtered({.search = "77"}), QList<qint64>{}); // the id is no search hit
        QCOMPARE(filtered({.search = "sigr"}), QList<qint64>{2});
        // The type-of-use id 3 without a text is no search hit either.
        QCOMPARE(filtered({.search = "3"}), QList<qint64>{});
        QCOMPARE(filtered({.typeOfUse = {"Dauer"}}), QList<qint64>{1});
        QCOMPARE(filtered({.status = {"Zurückgegeben"}}), QList<qint64>{2});
        // Both ends are the same day, so the whole of 1 January 1970 has to count for b, returned
        // at 300 ms, to be found. Record a has 0 there, which would fall on the same day if it
        // were taken as an instant; it is left out because 0 means not returned.
        const GridDateRange epochDay{AppTime::dateTime(1970, 1, 1), AppTime::dateTime(1970, 1, 1)};
        QCOMPARE(filtered({.returned = epochDay}), QList<qint64>{2});
    }
};

ORV_TEST_GUILESS_MAIN(TestDistributionForm)

} // namespace tst_distribution_form

#include "tst_distribution_form.moc"
