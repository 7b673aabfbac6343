#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace orv {

// An appointment as a hit of the global search.
struct AppointmentSummaryModel {
    int appointmentId = 0;
    QString title;
    QDateTime start;
    std::optional<QDateTime> end;

    friend bool operator==(const AppointmentSummaryModel&, const AppointmentSummaryModel&) = default;
};

} // namespace orv
