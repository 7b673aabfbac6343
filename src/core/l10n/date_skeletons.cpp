#include "core/l10n/date_skeletons.h"

#include <algorithm>

#include <QList>

namespace orv {

namespace {

// A date format split into fields (runs of one pattern letter) and the
// literal text between them.
struct FormatPart {
    QString text;
    bool isField = false;
    QChar letter;
};

bool isPatternLetter(QChar c) {
    return c.isLetter() && c.unicode() < 128;
}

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
        } else if (isPatternLetter(c)) {
            qsizetype j = i;
            while (j < format.size() && format[j] == c)
                ++j;
            parts.append({format.mid(i, j - i), true, c});
            i = j;
        } else {
            qsizetype j = i;
            while (j < format.size() && format[j] != QLatin1Char('\'') && !isPatternLetter(format[j]))
                ++j;
            appendLiteral(format.mid(i, j - i));
            i = j;
        }
    }
    return parts;
}

bool isPunctuationOrSpace(const QString& literal) {
    return std::all_of(literal.cbegin(), literal.cend(), [](QChar c) { return c.isSpace() || c.isPunct(); });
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

QString join(const QList<FormatPart>& parts) {
    QString format;
    for (const FormatPart& part : parts)
        format += part.text;
    return format.trimmed();
}

struct Keep {
    bool weekday = false;
    bool day = false;
    bool year = false;
    bool shortMonth = false;
};

// The locale's long date format cut down to the fields wanted.
QString longFormatWith(const QLocale& locale, Keep keep) {
    QList<FormatPart> parts = splitFormat(locale.dateFormat(QLocale::LongFormat));
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        // Removing a last field also drops the separator before it.
        if (i >= parts.size() || !parts[i].isField)
            continue;
        FormatPart& part = parts[i];
        const QChar letter = part.letter;
        const bool isDay = letter == QLatin1Char('d');
        const bool weekday = isDay && part.text.size() >= 3;
        const bool day = isDay && part.text.size() <= 2;
        const bool year = letter == QLatin1Char('y');
        if ((weekday && !keep.weekday) || (day && !keep.day) || (year && !keep.year))
            removeField(parts, i);
        else if (keep.shortMonth && letter == QLatin1Char('M') && part.text.size() >= 4)
            part.text = QStringLiteral("MMM");
    }
    return join(parts);
}

// The numeric date of languages without a fixed form: the locale's short
// format with the year in full.
QString shortFormatWithFullYear(const QLocale& locale) {
    QList<FormatPart> parts = splitFormat(locale.dateFormat(QLocale::ShortFormat));
    for (FormatPart& part : parts) {
        if (part.isField && part.letter == QLatin1Char('y'))
            part.text = QStringLiteral("yyyy");
    }
    return join(parts);
}

QString numericPattern(const QLocale& locale) {
    switch (locale.language()) {
    case QLocale::German:
        return QStringLiteral("d.M.yyyy");
    case QLocale::English:
        return QStringLiteral("M/d/yyyy");
    case QLocale::French:
        return QStringLiteral("dd/MM/yyyy");
    case QLocale::Italian:
        return QStringLiteral("d/M/yyyy");
    default:
        return shortFormatWithFullYear(locale);
    }
}

} // namespace

QString dateSkeletonPattern(DateSkeleton skeleton, const QLocale& locale) {
    switch (skeleton) {
    case DateSkeleton::yMd:
        return numericPattern(locale);
    case DateSkeleton::yMMMMEEEEd:
        return longFormatWith(locale, {.weekday = true, .day = true, .year = true});
    case DateSkeleton::yMMMMd:
        return longFormatWith(locale, {.day = true, .year = true});
    case DateSkeleton::E:
        return QStringLiteral("ddd");
    case DateSkeleton::yMMMM:
        return longFormatWith(locale, {.year = true});
    case DateSkeleton::MMMd:
        return longFormatWith(locale, {.day = true, .shortMonth = true});
    }
    return locale.dateFormat(QLocale::ShortFormat);
}

QString formatDateSkeleton(QDate date, DateSkeleton skeleton, const QLocale& locale) {
    return locale.toString(date, dateSkeletonPattern(skeleton, locale));
}

} // namespace orv
