/*
 * Derives values from an appointment's stored texts and makes edited copies of it. Exception text
 * becomes instants and then days in the application zone, and the colour text becomes an ARGB
 * number. Unreadable text is dropped or gives no value instead of raising an error.
 */
#include "modules/event/models/appointment_model.h"

#include <QStringList>

#include "core/time/app_time.h"

namespace orv {

QList<QDateTime> AppointmentModel::exceptionDates() const {
    QList<QDateTime> dates;
    if (!exception || exception->isEmpty())
        return dates;
    // Empty pieces from doubled or trailing separators are skipped, and pieces that do not parse
    // are left out below, so the result may be shorter than the reserved size.
    const QStringList pieces = exception->split(QLatin1Char(';'), Qt::SkipEmptyParts);
    dates.reserve(pieces.size());
    for (const QString& piece : pieces) {
        if (const std::optional<QDateTime> parsed = AppTime::tryParse(piece))
            dates.append(parsed->toUTC());
    }
    return dates;
}

// Converts to the application zone before taking the day, since the day can differ from the UTC
// one: 23:30 UTC is already the next day in a zone one hour ahead. The set merges exceptions that
// fall on the same day.
QSet<QDate> AppointmentModel::exceptionDaysOf(const QList<QDateTime>& exceptions) {
    QSet<QDate> days;
    days.reserve(exceptions.size());
    for (const QDateTime& x : exceptions)
        days.insert(AppTime::inAppZone(x).date());
    return days;
}

std::optional<Argb> AppointmentModel::backgroundColor() const {
    if (!colorHex)
        return std::nullopt;
    QString text = colorHex->trimmed();
    // "#3366FF" becomes "0xff3366FF"; "#803366FF" becomes "0xff803366FF", whose surplus leading ff
    // is cut off by the mask at the end.
    if (const qsizetype hash = text.indexOf(QLatin1Char('#')); hash >= 0)
        text.replace(hash, 1, QStringLiteral("0xff"));
    // An integer literal: decimal, or hexadecimal after "0x", with an
    // optional sign in front.
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text.remove(0, 1);
    }
    bool ok = false;
    quint64 value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = text.mid(2);
        // toULongLong itself would take blanks and another sign.
        const bool onlyHex = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
            return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
        });
        if (onlyHex)
            value = digits.toULongLong(&ok, 16);
    } else {
        const bool onlyDigits = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        if (onlyDigits)
            value = text.toULongLong(&ok, 10);
    }
    // Still false when the digits were missing or foreign characters appeared, and also when the
    // number does not fit 64 bits.
    if (!ok)
        return std::nullopt;
    if (negative)
        value = ~value + 1; // two's complement, as a signed integer's low bits
    // Keeps the low 32 bits: "-1" and "4294967295" both give 0xFFFFFFFF, opaque white.
    return Argb(value & 0xFFFFFFFFu);
}

// Starts from a full copy, so a member added to the struct later is kept unless it is also handled
// here.
AppointmentModel AppointmentModel::copyWith(const CopyWith& a) const {
    AppointmentModel copy = *this;
    copy.name = a.name;
    copy.fullDay = a.fullDay;
    copy.start = a.start;
    copy.end = a.end;
    copy.colorHex = a.colorHex;
    if (a.description)
        copy.description = *a.description;
    if (a.recurrencePattern)
        copy.recurrencePattern = a.recurrencePattern;
    if (a.roomId)
        copy.roomId = *a.roomId;
    if (a.txtIdAppointmentTyp)
        copy.txtIdAppointmentTyp = *a.txtIdAppointmentTyp;
    return copy;
}

} // namespace orv
