/*
 * Writes the date label for a calendar view and supplies the locale name to fall back on.
 */
#include "shared/controls/command_bar/command_bar_date_label.h"

#include <QLocale>

#include "core/l10n/date_skeletons.h"

namespace orv {

QString formatCommandBarDateLabel(QDate date, CalendarViewKind view, const QString& localeName) {
    const QLocale locale(localeName);
    switch (view) {
    case CalendarViewKind::day:
        return formatDateSkeleton(date, DateSkeleton::yMMMMd, locale);
    case CalendarViewKind::week:
    case CalendarViewKind::workWeek: {
        // The week range is always written in German, whatever the locale.
        const QLocale german(QStringLiteral("de"));
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday: Wednesday 30 April 2025 is 3, so two
        // days back give the 28th, and six days on the 4th of May.
        const QDate monday = date.addDays(1 - date.dayOfWeek());
        const QDate sunday = monday.addDays(6);
        return german.toString(monday, QStringLiteral("d")) + QChar(0x2013) +
               german.toString(sunday, QStringLiteral("d MMMM yyyy"));
    }
    case CalendarViewKind::month:
    case CalendarViewKind::schedule:
        break;
    }
    return formatDateSkeleton(date, DateSkeleton::yMMMM, locale);
}

QString defaultDateLocaleName() {
    const QLocale locale;
    // Without a set locale Qt may report the C locale, whose name is no language for a label.
    return locale.language() == QLocale::C ? QStringLiteral("en_US") : locale.name();
}

} // namespace orv
