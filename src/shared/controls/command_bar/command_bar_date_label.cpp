#include "shared/controls/command_bar/command_bar_date_label.h"

#include <algorithm>

#include <QLocale>

namespace orv {

namespace {

// A date format split into fields (runs of one pattern letter) and the
// literal text between them.
struct FormatPart {
    QString text;
    bool isField = false;
    QChar letter;
};

QList<FormatPart> splitFormat(const QString& format) {
    QList<FormatPart> parts;
    // Literal text next to literal text is kept as one part.
    const auto appendLiteral = [&parts](const QString& text) {
        if (!parts.isEmpty() && !parts.last().isField)
            parts.last().text += text;
        else
            parts.append({text, false, {}});
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // A quoted literal runs to the next quote; '' is a quote itself.
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? format.size() : end + 1;
            appendLiteral(format.mid(i, stop - i));
            i = stop;
        } else if (c.isLetter() && c.unicode() < 128) {
            qsizetype j = i;
            while (j < format.size() && format[j] == c)
                ++j;
            parts.append({format.mid(i, j - i), true, c});
            i = j;
        } else {
            qsizetype j = i;
            while (j < format.size() && format[j] != QLatin1Char('\'') &&
                   !(format[j].isLetter() && format[j].unicode() < 128))
                ++j;
            appendLiteral(format.mid(i, j - i));
            i = j;
        }
    }
    return parts;
}

bool isPunctuationOrSpace(const QString& literal) {
    for (QChar c : literal) {
        if (!c.isSpace() && !c.isPunct())
            return false;
    }
    return true;
}

// Removes the field at index together with the literal that ties it to the
// rest: the one after it, or, for a last field, the separator before it.
void removeField(QList<FormatPart>& parts, qsizetype index) {
    const bool hasFieldAfter =
        std::any_of(parts.cbegin() + index + 1, parts.cend(), [](const FormatPart& p) { return p.isField; });
    if (hasFieldAfter) {
        if (index + 1 < parts.size() && !parts[index + 1].isField)
            parts.removeAt(index + 1);
        parts.removeAt(index);
        return;
    }
    parts.erase(parts.begin() + index, parts.end());
    if (index > 0 && !parts[index - 1].isField && isPunctuationOrSpace(parts[index - 1].text))
        parts.removeAt(index - 1);
}

// The locale's long date format cut down to the fields wanted: without the
// weekday always, and without the day too when only month and year are
// wanted.
QString dateFormat(const QLocale& locale, bool withDay) {
    QList<FormatPart> parts = splitFormat(locale.dateFormat(QLocale::LongFormat));
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        const FormatPart& part = parts[i];
        const bool weekday = part.isField && part.letter == QLatin1Char('d') && part.text.size() >= 3;
        const bool day = part.isField && part.letter == QLatin1Char('d') && part.text.size() <= 2;
        if (weekday || (day && !withDay))
            removeField(parts, i);
    }
    QString format;
    for (const FormatPart& part : parts)
        format += part.text;
    return format.trimmed();
}

} // namespace

QString formatCommandBarDateLabel(QDate date, CalendarViewKind view, const QString& localeName) {
    const QLocale locale(localeName);
    switch (view) {
    case CalendarViewKind::day:
        return locale.toString(date, dateFormat(locale, true));
    case CalendarViewKind::week:
    case CalendarViewKind::workWeek: {
        // The week range is always written in German, whatever the locale.
        const QLocale german(QStringLiteral("de"));
        const QDate monday = date.addDays(1 - date.dayOfWeek());
        const QDate sunday = monday.addDays(6);
        return german.toString(monday, QStringLiteral("d")) + QChar(0x2013) +
               german.toString(sunday, QStringLiteral("d MMMM yyyy"));
    }
    case CalendarViewKind::month:
    case CalendarViewKind::schedule:
        break;
    }
    return locale.toString(date, dateFormat(locale, false));
}

QString defaultDateLocaleName() {
    const QLocale locale;
    return locale.language() == QLocale::C ? QStringLiteral("en_US") : locale.name();
}

} // namespace orv
