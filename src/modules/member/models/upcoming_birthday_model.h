#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace orv {

// One entry of the upcoming-birthdays list.
struct UpcomingBirthdayModel {
    int bwId = 0;
    QString fullName;
    std::optional<QDateTime> birthDate{};
    std::optional<QDateTime> nextBirthday{};
    std::optional<int> turningAge{};

    friend bool operator==(const UpcomingBirthdayModel&, const UpcomingBirthdayModel&) = default;
};

} // namespace orv
