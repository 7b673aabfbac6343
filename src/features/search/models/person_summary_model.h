#pragma once

#include <QMetaType>

#include <optional>

#include <QDateTime>
#include <QString>

namespace orv {

// One person as listed in a group or found by the search.
struct PersonSummaryModel {
    int id = 0; // the person key
    QString firstName;
    QString lastName;
    std::optional<QDateTime> birthDate{}; // absent when the server knows none

    friend bool operator==(const PersonSummaryModel&, const PersonSummaryModel&) = default;
};

} // namespace orv

// Travels with a pushed person page as the route's extra value.
Q_DECLARE_METATYPE(orv::PersonSummaryModel)
