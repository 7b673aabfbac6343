/*
 * Checks the helpers behind the person list one by one: the icon from birth date and gender, the
 * gender from a stored text id, the colour from a status text and the lookup of a person's field
 * values. The last test sends a small household through PersonListEntry::of, where these results
 * come together as one entry per membership. All input is built in memory by the small functions
 * at the top, so no scope, server or widget is involved.
 */
#include <QtTest>

#include "modules/member/services/person_field_generator.h"
#include "modules/member/services/person_icon_helper.h"
#include "modules/member/services/person_list_entry.h"
#include "modules/member/services/person_state_helper.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_person_helpers {

namespace {

// Passed to the helpers as the current year, so the expected ages do not depend on the day the
// tests run. Age here means kYear minus the year of birth.
constexpr int kYear = 2026;

// A nullopt leaves the text without any txtSys, which is a different case from an empty one.
TxtModel txt(int id, std::optional<QString> sys) {
    TxtModel t;
    t.id = id;
    t.txtSys = std::move(sys);
    return t;
}

// The key stands for a person or, with household set, for a household. The same number can occur
// as both, so a lookup has to check the flag as well as the key.
DataModel value(int key, int fieldId, const QString& v, bool household = false) {
    return DataModel{0, key, household, fieldId, v};
}

// Gender texts: 1 "m", 2 "W", 3 without a txtSys.
const QList<TxtModel> kGenders{txt(1, "m"), txt(2, "W"), txt(3, std::nullopt)};

} // namespace

class TestPersonHelpers : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the age limits: up to 1 year, a birth year still to come included, gives the
    // crib, 2 and 3 child_care, 4 to 16 girl or boy, 17 to 65 the adult icons and 66 the elderly
    // ones. Below 4 years both genders share an icon.
    void iconByAgeAndGender_data() {
        QTest::addColumn<QString>("born");
        QTest::addColumn<QString>("woman");
        QTest::addColumn<QString>("man");
        auto year = [](int y) { return QStringLiteral("15.06.%1").arg(y); };
        QTest::newRow("born this year") << year(kYear) << "crib"
                                        << "crib";
        QTest::newRow("born next year") << year(kYear + 1) << "crib"
                                        << "crib";
        QTest::newRow("one year ago") << year(kYear - 1) << "crib"
                                      << "crib";
        QTest::newRow("two years ago") << year(kYear - 2) << "child_care"
                                       << "child_care";
        QTest::newRow("three years ago") << year(kYear - 3) << "child_care"
                                         << "child_care";
        QTest::newRow("four years ago") << year(kYear - 4) << "girl"
                                        << "boy";
        // Only the year counts: born on 31 December, still 16.
        QTest::newRow("16, end of year") << QStringLiteral("31.12.%1").arg(kYear - 16) << "girl"
                                         << "boy";
        QTest::newRow("17") << year(kYear - 17) << "woman"
                            << "man";
        QTest::newRow("65") << year(kYear - 65) << "woman"
                            << "man";
        QTest::newRow("66") << year(kYear - 66) << "elderly_woman"
                            << "elderly";
        QTest::newRow("no date") << ""
                                 << "woman"
                                 << "man";
        QTest::newRow("another form") << "1985-03-07"
                                      << "woman"
                                      << "man";
        QTest::newRow("no day of the calendar") << "31.02.1985"
                                                << "woman"
                                                << "man";
        // 2026 - 1900 is 126, far above the limit of 66, and still the adult icon is expected.
        // 1900 is the year birthDateOf gives for a text it cannot read, so it counts as an unknown
        // age.
        QTest::newRow("born 1900") << "01.05.1900"
                                   << "woman"
                                   << "man";
        QTest::newRow("trailing text") << "07.03.1985x"
                                       << "woman"
                                       << "man";
    }
    void iconByAgeAndGender() {
        QFETCH(QString, born);
        QFETCH(QString, woman);
        QFETCH(QString, man);
        QCOMPARE(PersonIconHelper::getPersonIcon(born, PersonGenderHelper::woman, kYear), woman);
        QCOMPARE(PersonIconHelper::getPersonIcon(born, PersonGenderHelper::men, kYear), man);
    }

    void birthDateIsMidnightInZurich() {
        const QDateTime d = PersonIconHelper::birthDateOf("07.03.1985");
        // The zone is fixed, so midnight does not shift with the time zone of the machine.
        QCOMPARE(d.timeZone().id(), QByteArray("Europe/Zurich"));
        QCOMPARE(d.date(), QDate(1985, 3, 7));
        QCOMPARE(d.time(), QTime(0, 0));
        // Day and month need two digits each. A text of another form gives 1 January 1900, so the
        // result is still a valid date.
        QCOMPARE(PersonIconHelper::birthDateOf("7.3.1985").date(), QDate(1900, 1, 1));
    }

    // The stored value is the id of a gender text written as a string, and the txtSys of that text
    // decides. Whatever cannot be resolved counts as not a woman.
    void genderOfTheStoredId_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("woman");
        QTest::newRow("capital W") << "2" << true;
        QTest::newRow("m") << "1" << false;
        QTest::newRow("no txtSys") << "3" << false;
        QTest::newRow("unknown id") << "9" << false;
        // The letter itself is no id: the value is looked up as a number, not compared with the
        // txtSys.
        QTest::newRow("not an integer") << "W" << false;
        QTest::newRow("empty") << "" << false;
    }
    void genderOfTheStoredId() {
        QFETCH(QString, stored);
        QFETCH(bool, woman);
        // Compared with woman only, so the test leaves open which other gender an unresolved id
        // gives.
        QCOMPARE(personGenderOf(stored, kGenders) == PersonGenderHelper::woman, woman);
    }

    // Blanks at the ends and upper case do not matter for a match. A text that matches neither
    // status, the empty one included, gets the colour other.
    void statusColour_data() {
        QTest::addColumn<QString>("sys");
        QTest::addColumn<Argb>("colour");
        QTest::newRow("active with blanks") << " Aktiv " << Argb(PersonStateHelper::active);
        QTest::newRow("other denomination upper")
            << "ANDERE KONFESSION" << Argb(PersonStateHelper::otherDenomination);
        QTest::newRow("something else") << "ausgetreten" << Argb(PersonStateHelper::other);
        QTest::newRow("empty") << "" << Argb(PersonStateHelper::other);
    }
    void statusColour() {
        QFETCH(QString, sys);
        QFETCH(Argb, colour);
        QCOMPARE(PersonStateHelper::getColor(sys), colour);
        // If active shared its colour with one of the others, the rows above could pass without
        // telling them apart.
        QVERIFY(PersonStateHelper::active != PersonStateHelper::otherDenomination);
        QVERIFY(PersonStateHelper::active != PersonStateHelper::other);
    }

    // Person values only: a household value under a key equal to the
    // person's does not count; of two values the first does.
    void aPersonsValueIsItsFirstPersonValue() {
        // Mind the order of the arguments: value() takes the key before the field id, the lookups
        // take the field id before the key.
        const QList<DataModel> values{value(7, 1, "Haushalt", true), value(8, 1, "Anna"), value(7, 1, "Beat"),
                                      value(7, 1, "Carla")};
        QCOMPARE(PersonFieldGenerator::getFieldValue(values, 1, 7), "Beat");
        QVERIFY(PersonFieldGenerator::hasField(values, 1, 8));
        QVERIFY(!PersonFieldGenerator::hasField(values, 2, 7));
        // A value that is not there reads as an empty string, so the result alone does not tell
        // whether one exists.
        QCOMPARE(PersonFieldGenerator::getFieldValue(values, 2, 7), "");
        // "Beat" and "Carla"; the household value under the same key 7 is left out.
        QCOMPARE(PersonFieldGenerator::valuesOf(values, 7).size(), 2);
        QVERIFY(PersonFieldGenerator::householdValuesOf(values, 7) ==
                (QList<DataModel>{value(7, 1, "Haushalt", true)}));
    }

    void entriesOfTheHousehold() {
        // The third number is the person, the fourth the id of the status text: person 7 with 10,
        // person 8 with 11, and person 7 once more with 99.
        const QList<HouseholdMemberModel> members{{1, 50, 7, 10}, {2, 50, 8, 11}, {3, 50, 7, 99}};
        // Fields 1 and 2 give the two parts of the name, 3 the birth date and 5 the id of the
        // gender text. "Zweitname" is a second value of field 1 for person 7 and loses to "Anna",
        // which comes first.
        const QList<DataModel> values{value(7, 1, "Anna"), value(7, 2, "Muster"),   value(7, 3, "01.01.1990"),
                                      value(7, 5, "2"),    value(8, 1, "Noah"),     value(8, 3, "10.10.2025"),
                                      value(8, 5, "1"),    value(7, 1, "Zweitname")};
        const QList<TxtModel> states{txt(10, " Aktiv "), txt(11, "ANDERE KONFESSION")};
        // The 7 is the id of the selected person, not of a membership.
        const QList<PersonListEntry> e = PersonListEntry::of(members, values, kGenders, states, 7, kYear);
        QCOMPARE(e.size(), 3);
        QCOMPARE(e[0].name(), "Anna Muster");
        // Person 8 has no value in field 2. The blank between the two parts stays.
        QCOMPARE(e[1].name(), "Noah ");
        // Born in 1990, person 7 counts as 36, and gender id 2 leads to "W": woman. Person 8, born
        // in 2025, counts as 1 and gets the crib, where the gender makes no difference.
        QCOMPARE(e[0].icon, "woman");
        QCOMPARE(e[1].icon, "crib");
        QCOMPARE(e[0].statusColor, PersonStateHelper::active);
        QCOMPARE(e[1].statusColor, PersonStateHelper::otherDenomination);
        // No status text has the id 99, so the entry falls back to other.
        QCOMPARE(e[2].statusColor, PersonStateHelper::other);
        // Both memberships of person 7 are highlighted.
        QCOMPARE((QList<bool>{e[0].selected, e[1].selected, e[2].selected}),
                 (QList<bool>{true, false, true}));
        // Without gender or status texts: the men set, every dot red.
        const QList<PersonListEntry> bare = PersonListEntry::of(members, values, {}, {}, 8, kYear);
        QCOMPARE(bare[0].icon, "man");
        QCOMPARE(bare[0].statusColor, PersonStateHelper::other);
        QVERIFY(bare[1].selected && !bare[0].selected);
    }
};

ORV_TEST_GUILESS_MAIN(TestPersonHelpers)

} // namespace tst_person_helpers

#include "tst_person_helpers.moc"
