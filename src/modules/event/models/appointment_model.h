#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>

#include "core/utils/color_super_utils.h"

namespace orv {

// One appointment, or the master record of a series. Dates are in the
// application zone.
struct AppointmentModel {
    int id = 0; // 0: not saved yet
    int tenantId = 0;
    int roomId = 0;
    QString name;
    bool fullDay = false;
    int txtIdAppointmentTyp = 0; // the tenant text that says request or reservation
    QDateTime start;
    QDateTime end;
    std::optional<QString> description;
    std::optional<QString> colorHex;
    std::optional<int> recurrenceId;
    // "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO": key=value pairs joined by ";".
    std::optional<QString> recurrencePattern;
    // The series' exception dates, joined by ";".
    std::optional<QString> exception;
    std::optional<int> userId;
    bool readOnly = false;

    // The exception dates that read as dates, as UTC instants, in the
    // order of the text (duplicates kept).
    QList<QDateTime> exceptionDates() const;

    // The days, in the application zone, that the exceptions take out of
    // the series (see exceptionDaysOf).
    QSet<QDate> exceptionDays() const { return exceptionDaysOf(exceptionDates()); }

    // The one rule for exceptions wherever a series is expanded (calendar,
    // dashboard, room check): an exception names a day, and the occurrence
    // that starts on that day in the application zone is left out, whether
    // the exception is a date alone or a date with a time.
    static QSet<QDate> exceptionDaysOf(const QList<QDateTime>& exceptions);

    // The display colour: the first "#" stands for an opaque "0xff" prefix,
    // so "#3366FF" is opaque and "#803366FF" keeps its alpha; a text that
    // is no number (also "3366FF" without "#") gives none.
    std::optional<Argb> backgroundColor() const;

    // The arguments of copyWith. name, fullDay, start, end and colorHex
    // always take what is passed (an unset colour clears it); description
    // only when passed (an unset one inside clears it); recurrencePattern,
    // roomId and txtIdAppointmentTyp only when passed, so a pattern cannot
    // be cleared here. Identity and series data are always kept.
    // The first five have no defaults on purpose: leaving one out warns.
    struct CopyWith {
        QString name;
        bool fullDay;
        QDateTime start;
        QDateTime end;
        std::optional<QString> colorHex;
        std::optional<std::optional<QString>> description{};
        std::optional<QString> recurrencePattern{};
        std::optional<int> roomId{};
        std::optional<int> txtIdAppointmentTyp{};
    };
    AppointmentModel copyWith(const CopyWith& a) const;

    friend bool operator==(const AppointmentModel&, const AppointmentModel&) = default;
};

} // namespace orv

Q_DECLARE_METATYPE(orv::AppointmentModel)
