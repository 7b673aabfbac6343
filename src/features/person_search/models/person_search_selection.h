#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/models/field_model.h"
#include "core/models/txt_model.h"
#include "features/person_search/models/family_model.h"
#include "features/search/models/person_summary_model.h"

namespace orv {

// Field values kept in the order their keys first appeared: lookups by
// prefix or containment walk them in that order.
class OrderedValues {
public:
    bool contains(const QString& key) const { return m_index.contains(key); }
    QString value(const QString& key) const;
    void insert(const QString& key, const QString& value); // the first value of a key stays
    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<std::pair<QString, QString>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<QString, QString>> m_entries;
    QHash<QString, int> m_index;
};

// The person chosen in the person search with every field value of the
// person and of its household. Details are found by alias words, not by
// field id, because every tenant labels its fields in its own way. Every
// getter returns a trimmed text, empty when nothing fits, and never fails.
class PersonSearchSelection {
public:
    // family: the person's household record, or none.
    static PersonSearchSelection fromSummary(const std::optional<FamilyModel>& family,
                                             const QList<FieldModel>& fields,
                                             const QList<TxtModel>& locations,
                                             const PersonSummaryModel& summary,
                                             const QList<TxtModel>& genders = {});

    const PersonSummaryModel& summary() const { return m_summary; }
    const OrderedValues& personValues() const { return m_personValues; }
    const OrderedValues& householdValues() const { return m_householdValues; }

    QString personValue(const QString& alias) const;
    QString householdValue(const QString& alias) const;
    // The person's value, else the household's.
    QString value(const QString& alias) const;
    // Alias by alias, the person's and then the household's value: a
    // household value of an earlier alias beats a person's of a later one.
    QString valueAny(const QStringList& aliases, const QStringList& excludedKeys = {}) const;

    QString firstName() const;
    QString lastName() const;
    QString displayName() const;
    QString salutation() const;
    QString gender() const;
    QString street() const;
    QString postalCode() const;
    QString city() const;
    QString postalCodeAndCity() const;
    QString phone() const;
    QString mobile() const;
    QString email() const;

    // Lower case, umlauts and accents folded, then only a-z and 0-9.
    static QString _normalizeFieldKey(const QString& text);
    // Only a-z and 0-9 of an already folded text.
    static QString _keepKeyCharacters(const QString& folded);
    static QString _lookupValue(const OrderedValues& values, const QString& alias,
                                const QStringList& excludedKeys = {});
    static bool _looksLikePostalCodeAndCity(const QString& text);
    static QString _extractPostalCode(const QString& text, bool fallbackToValue = true);
    static QString _extractCity(const QString& text);
    static QString _salutationFromGender(const QString& gender);

private:
    static OrderedValues _mapValuesByFieldSys(const QList<DataModel>& datas, bool isHh, int keyId,
                                              const QHash<int, FieldModel>& fields);
    static std::optional<HouseholdMemberModel> _findHouseholdMember(const FamilyModel& family, int personId);
    static QString _firstNotEmpty(const QStringList& texts);
    QString _locationLine() const;
    QString _combinedPostalCodeAndCity() const;
    QString _resolveLocationText(const QString& text) const;

    PersonSummaryModel m_summary;
    OrderedValues m_personValues;
    OrderedValues m_householdValues;
    QHash<int, TxtModel> m_genders;
    QHash<int, TxtModel> m_locations;
};

} // namespace orv
