#include <QtTest>

#include "features/person_search/models/person_search_selection.h"
#include "support/test_main.h"

using namespace orv;
using namespace Qt::StringLiterals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_person_search_selection {

namespace {

constexpr int kPerson = 7;
constexpr int kHousehold = 500;

// One stored value: the field's label (also its system name unless sys is
// given) and whose value it is.
struct Value {
    QString label;
    QString value;
    bool household = false;
    QString sys = {};
};

FieldModel field(int id, const QString& sys, const QString& label = {}) {
    FieldModel f;
    f.id = id;
    f.fieldSys = sys;
    f.fieldLabel = label;
    return f;
}

PersonSummaryModel summary(const QString& first = QStringLiteral("Anna"),
                           const QString& last = QStringLiteral("Muster")) {
    return {kPerson, first, last, std::nullopt};
}

// A household with the person as member (unless member is false) and the
// values in the order given; an unrelated person's value comes first so
// that picking by key matters.
PersonSearchSelection selectionOf(const QList<Value>& values, const QList<TxtModel>& locations = {},
                                  const QList<TxtModel>& genders = {}, bool member = true,
                                  const PersonSummaryModel& person = summary()) {
    FamilyModel family;
    family.members.append({1, kHousehold, 99, 0});
    if (member)
        family.members.append({2, kHousehold, kPerson, 0});
    QList<FieldModel> fields;
    for (int i = 0; i < values.size(); ++i) {
        const Value& v = values.at(i);
        const int fieldId = 100 + i;
        fields.append(field(fieldId, v.sys.isEmpty() ? v.label : v.sys, v.label));
        family.datas.append({0, 99, false, fieldId, QStringLiteral("fremd")});
        family.datas.append({i + 1, v.household ? kHousehold : kPerson, v.household, fieldId, v.value});
    }
    return PersonSearchSelection::fromSummary(family, fields, locations, person, genders);
}

TxtModel text(int id, std::optional<QString> name, std::optional<QString> shortTerm = std::nullopt,
              std::optional<QString> plz2 = std::nullopt) {
    TxtModel t;
    t.id = id;
    t.txtName = std::move(name);
    t.txtShortTerm = std::move(shortTerm);
    t.txtPlz2 = std::move(plz2);
    return t;
}

using Getter = QString (PersonSearchSelection::*)() const;

Getter getterNamed(const QString& name) {
    static const QHash<QString, Getter> getters{
        {u"firstName"_s, &PersonSearchSelection::firstName},
        {u"lastName"_s, &PersonSearchSelection::lastName},
        {u"displayName"_s, &PersonSearchSelection::displayName},
        {u"salutation"_s, &PersonSearchSelection::salutation},
        {u"gender"_s, &PersonSearchSelection::gender},
        {u"street"_s, &PersonSearchSelection::street},
        {u"postalCode"_s, &PersonSearchSelection::postalCode},
        {u"city"_s, &PersonSearchSelection::city},
        {u"postalCodeAndCity"_s, &PersonSearchSelection::postalCodeAndCity},
        {u"phone"_s, &PersonSearchSelection::phone},
        {u"mobile"_s, &PersonSearchSelection::mobile},
        {u"email"_s, &PersonSearchSelection::email},
    };
    return getters.value(name);
}

const QStringList kDetailGetters{u"salutation"_s,        u"gender"_s, u"street"_s, u"postalCode"_s, u"city"_s,
                                 u"postalCodeAndCity"_s, u"phone"_s,  u"mobile"_s, u"email"_s};

} // namespace

class TestPersonSearchSelection : public QObject {
    Q_OBJECT

private slots:
    void keysAreNormalised_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("slash and blanks") << " PLZ / Ort "
                                          << "plzort";
        QTest::newRow("hyphen") << "E-Mail"
                                << "email";
        QTest::newRow("sharp s") << "Straße"
                                 << "strasse";
        QTest::newRow("umlauts and accents") << "Männlich Élève à"
                                             << "maennlichelevea";
        QTest::newRow("nothing left") << " -/ "
                                      << "";
    }
    void keysAreNormalised() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(PersonSearchSelection::_normalizeFieldKey(text), key);
    }

    // Without a household record or field definitions only the summary's
    // names are known, whatever else was passed.
    void summaryAloneGivesNamesOnly_data() {
        QTest::addColumn<bool>("withFamily");
        QTest::addColumn<bool>("withFields");
        QTest::newRow("no household") << false << true;
        QTest::newRow("no field definitions") << true << false;
    }
    void summaryAloneGivesNamesOnly() {
        QFETCH(bool, withFamily);
        QFETCH(bool, withFields);
        FamilyModel family;
        family.members.append({1, kHousehold, kPerson, 0});
        family.datas.append({1, kPerson, false, 100, QStringLiteral("Hauptweg 1")});
        family.datas.append({2, kPerson, false, 101, QStringLiteral("Weiblich")});
        QList<FieldModel> fields;
        if (withFields)
            fields = {field(100, u"street"_s), field(101, u"geschlecht"_s)};
        const auto s = PersonSearchSelection::fromSummary(withFamily ? std::optional(family) : std::nullopt,
                                                          fields, {text(1, u"8000 Zürich"_s)},
                                                          summary(u" Anna "_s, u"Muster"_s));
        QCOMPARE(s.firstName(), u"Anna"_s);
        QCOMPARE(s.displayName(), u"Anna Muster"_s);
        for (const QString& getter : kDetailGetters)
            QVERIFY2((s.*getterNamed(getter))().isEmpty(), qPrintable(getter));
        QVERIFY(s.personValues().isEmpty() && s.householdValues().isEmpty());
    }

    void detailsAreFoundByAlias_data() {
        QTest::addColumn<QList<Value>>("values");
        QTest::addColumn<QList<TxtModel>>("locations");
        QTest::addColumn<QString>("getter");
        QTest::addColumn<QString>("expected");
        const QList<TxtModel> none;
        QTest::newRow("first of two under one key wins")
            << QList<Value>{{u"E-Mail"_s, u" a@x.ch "_s, true}, {u"Email"_s, u"b@x.ch"_s, true}} << none
            << "email"
            << "a@x.ch";
        QTest::newRow("blank values are not stored")
            << QList<Value>{{u"E-Mail"_s, u"  "_s}, {u"Email"_s, u"b@x.ch"_s}} << none << "email"
            << "b@x.ch";
        QTest::newRow("mobile number is no landline")
            << QList<Value>{{u"Mobiltelefon"_s, u"079 111 22 33"_s}} << none << "phone"
            << "";
        QTest::newRow("mobile number as mobile")
            << QList<Value>{{u"Mobiltelefon"_s, u"079 111 22 33"_s}} << none << "mobile"
            << "079 111 22 33";
        QTest::newRow("prefix of first alias before exact later alias")
            << QList<Value>{{u"Tel"_s, u"032"_s}, {u"Telefon privat"_s, u"031"_s}} << none << "phone"
            << "031";
        QTest::newRow("prefix beats earlier containment")
            << QList<Value>{{u"Geschäft Email"_s, u"g@x.ch"_s}, {u"Email privat"_s, u"p@x.ch"_s}} << none
            << "email"
            << "p@x.ch";
        QTest::newRow("household value of earlier alias beats person's of later")
            << QList<Value>{{u"Adresse"_s, u"Person 1"_s}, {u"Street"_s, u"Haus 2"_s, true}} << none
            << "street"
            << "Haus 2";
        QTest::newRow("person value before household value")
            << QList<Value>{{u"Strasse"_s, u"Haus 2"_s, true}, {u"Strasse"_s, u"Person 1"_s}} << none
            << "street"
            << "Person 1";
        QTest::newRow("found through the system name")
            << QList<Value>{{u"Kontakt"_s, u"k@x.ch"_s, false, u"email_privat"_s}} << none << "email"
            << "k@x.ch";
        QTest::newRow("last name by containment in another key")
            << QList<Value>{{u"Vorname"_s, u"Anna"_s}} << none << "lastName"
            << "Anna";
        QTest::newRow("postal code and place in one field, whole")
            << QList<Value>{{u"PLZ / Ort"_s, u"8000 Zürich"_s, true}} << none << "postalCodeAndCity"
            << "8000 Zürich";
        QTest::newRow("postal code and place in one field, code")
            << QList<Value>{{u"PLZ / Ort"_s, u"8000 Zürich"_s, true}} << none << "postalCode"
            << "8000";
        QTest::newRow("postal code and place in one field, place")
            << QList<Value>{{u"PLZ / Ort"_s, u"8000 Zürich"_s, true}} << none << "city"
            << "Zürich";
        const QList<TxtModel> bern{text(17, std::nullopt, u"Bern"_s, u"3000"_s)};
        QTest::newRow("location id with short term and postal code")
            << QList<Value>{{u"Ort"_s, u"17"_s, true, u"place"_s}} << bern << "postalCodeAndCity"
            << "3000 Bern";
        QTest::newRow("location id gives the place")
            << QList<Value>{{u"Ort"_s, u"17"_s, true, u"place"_s}} << bern << "city"
            << "Bern";
        QTest::newRow("unknown location id stays as stored")
            << QList<Value>{{u"Ort"_s, u"18"_s, true, u"place"_s}} << bern << "postalCode"
            << "";
        QTest::newRow("postal code alone, code")
            << QList<Value>{{u"PLZ"_s, u"8000"_s}} << none << "postalCode"
            << "8000";
        QTest::newRow("postal code alone, no place") << QList<Value>{{u"PLZ"_s, u"8000"_s}} << none << "city"
                                                     << "";
        QTest::newRow("postal code alone, no line")
            << QList<Value>{{u"PLZ"_s, u"8000"_s}} << none << "postalCodeAndCity"
            << "";
        QTest::newRow("six digits are no postal code")
            << QList<Value>{{u"Ort"_s, u"123456"_s}} << none << "postalCode"
            << "";
        QTest::newRow("country prefix") << QList<Value>{{u"PLZ"_s, u"CH-8000"_s}} << none << "postalCode"
                                        << "8000";
        QTest::newRow("postal code field and place field")
            << QList<Value>{{u"PLZ"_s, u"3000"_s, true}, {u"Wohnort"_s, u"Bern"_s, true}} << none
            << "postalCodeAndCity"
            << "3000 Bern";
    }
    void detailsAreFoundByAlias() {
        QFETCH(QList<Value>, values);
        QFETCH(QList<TxtModel>, locations);
        QFETCH(QString, getter);
        QFETCH(QString, expected);
        const auto s = selectionOf(values, locations, {}, true, summary(u"Anna"_s, u""_s));
        QCOMPARE((s.*getterNamed(getter))(), expected);
    }

    void personWithoutMembershipKeepsOwnValues() {
        const auto s =
            selectionOf({{u"Telefon"_s, u"031 000"_s}, {u"Strasse"_s, u"Haus 2"_s, true}}, {}, {}, false);
        QCOMPARE(s.phone(), u"031 000"_s);
        QCOMPARE(s.householdValue(u"strasse"_s), QString());
        QCOMPARE(s.street(), QString());
        QVERIFY(s.householdValues().isEmpty());
    }

    void valueAnySkipsExcludedKeysBeyondExactMatch() {
        const auto s = selectionOf({{u"Ort PLZ"_s, u"Bern"_s}, {u"Plz"_s, u"3000"_s}});
        // An exact key ignores the exclusions; a prefix match honours them.
        QCOMPARE(s.valueAny({u"plz"_s}, {u"plz"_s}), u"3000"_s);
        QCOMPARE(s.valueAny({u"ort"_s}, {u"plz"_s}), QString());
        QCOMPARE(s.valueAny({u" "_s, u"ort"_s}), u"Bern"_s);
    }

    void salutationFollowsGender_data() {
        QTest::addColumn<QString>("salutation");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("expectedSalutation");
        QTest::addColumn<QString>("expectedGender");
        QTest::newRow("text id and gender text Weiblich") << "12"
                                                          << "5"
                                                          << "Frau"
                                                          << "Weiblich";
        QTest::newRow("männlich") << ""
                                  << "männlich"
                                  << "Herr"
                                  << "männlich";
        QTest::newRow("female is not male") << ""
                                            << "female"
                                            << "Frau"
                                            << "female";
        QTest::newRow("w") << ""
                           << "W"
                           << "Frau"
                           << "W";
        QTest::newRow("m") << ""
                           << "m"
                           << "Herr"
                           << "m";
        QTest::newRow("d") << ""
                           << "d"
                           << ""
                           << "d";
        QTest::newRow("number without text") << ""
                                             << "9"
                                             << ""
                                             << "9";
        QTest::newRow("stored salutation text") << " Dr. "
                                                << "männlich"
                                                << "Dr."
                                                << "männlich";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "";
    }
    void salutationFollowsGender() {
        QFETCH(QString, salutation);
        QFETCH(QString, gender);
        QFETCH(QString, expectedSalutation);
        QFETCH(QString, expectedGender);
        TxtModel weiblich = text(5, u"Weiblich"_s);
        const auto s = selectionOf({{u"Anrede"_s, salutation}, {u"Geschlecht"_s, gender}}, {}, {weiblich});
        QCOMPARE(s.salutation(), expectedSalutation);
        QCOMPARE(s.gender(), expectedGender);
    }
};

ORV_TEST_GUILESS_MAIN(TestPersonSearchSelection)

} // namespace tst_person_search_selection

#include "tst_person_search_selection.moc"
