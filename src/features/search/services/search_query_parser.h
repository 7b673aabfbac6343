#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace orv {

// One key:value filter of a search line.
struct ParsedSearchFilter {
    QString key;   // lower case
    QString value; // case kept, without wrapping quotes

    friend bool operator==(const ParsedSearchFilter&, const ParsedSearchFilter&) = default;
};

// A search line split into its parts.
struct ParsedSearchQuery {
    // The free text, then each excluded word with a leading minus.
    QString rawQuery;
    QString containsText;
    QString notContainsText;
    // In the order of the line; a key may repeat.
    QList<ParsedSearchFilter> filters;

    friend bool operator==(const ParsedSearchQuery&, const ParsedSearchQuery&) = default;
};

// Reads and writes the line of the global search: free words, words to
// exclude (-word) and field filters (key:value, value quoted when it holds
// white space). Parsing never fails.
class SearchQueryParser {
public:
    // Only keys in allowedKeys (compared trimmed and lower-cased) make
    // filters; every other token is free text or an excluded word.
    static ParsedSearchQuery parse(const QSet<QString>& allowedKeys, const QString& line);
    // The canonical line: filters first, then the free text, then the
    // excluded words. A value with any white space is quoted, and so is a
    // free word that would read as "-word" or as a filter of allowedKeys,
    // so parsing the line with those keys gives every value back (unless it
    // holds a double quote; runs of white space in the free text and the
    // excluded words become one blank).
    static QString build(const QString& containsText, const QList<ParsedSearchFilter>& filters,
                         const QString& notContainsText, const QSet<QString>& allowedKeys = {});
};

} // namespace orv
