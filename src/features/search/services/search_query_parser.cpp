/*
 * Translates between a typed search line and its filters, free text and excluded words. parse cuts
 * the line into tokens and tries each as a filter, then as an excluded word, then as free text.
 * build writes the parts back and quotes what parse would otherwise split or misread, so a change
 * to the syntax on one side needs the same change on the other.
 */
#include "features/search/services/search_query_parser.h"

#include <QStringList>

namespace orv {

namespace {

const QChar kQuote = u'"';

// Splits at white space outside quotes. The quotes stay in the token so that parse can still see
// them: name:"a b" c gives name:"a b" and c. An unclosed quote runs to the end of the line.
QStringList tokenize(const QString& line) {
    QStringList tokens;
    QString buffer;
    bool quoted = false;
    const auto flush = [&] {
        const QString token = buffer.trimmed();
        if (!token.isEmpty())
            tokens.append(token);
        buffer.clear();
    };
    for (const QChar c : line) {
        if (c == kQuote) {
            quoted = !quoted;
            buffer.append(c);
        } else if (!c.isSpace() || quoted) {
            buffer.append(c);
        } else {
            flush();
        }
    }
    // The last token has no white space behind it to end it.
    flush();
    return tokens;
}

QString unwrapQuotes(const QString& text) {
    // The length check keeps a single quote character from counting as both the opening and the
    // closing one.
    if (text.size() >= 2 && text.startsWith(kQuote) && text.endsWith(kQuote))
        return text.mid(1, text.size() - 2);
    return text;
}

// Words split at runs of white space, empty pieces dropped.
QStringList wordsOf(const QString& text) {
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

QSet<QString> normalizedKeys(const QSet<QString>& keys) {
    QSet<QString> normal;
    for (const QString& key : keys) {
        const QString k = key.trimmed().toLower();
        if (!k.isEmpty())
            normal.insert(k);
    }
    return normal;
}

// A free word that would read back as an excluded word or a filter.
bool readsAsSyntax(const QString& word, const QSet<QString>& allowed) {
    if (word.size() >= 2 && word.startsWith(u'-'))
        return true;
    // Mirrors the filter test in parse: the first colon needs text on both sides and an allowed
    // key before it.
    const qsizetype colon = word.indexOf(u':');
    return colon >= 1 && colon < word.size() - 1 && allowed.contains(word.left(colon).trimmed().toLower());
}

bool containsSpace(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

ParsedSearchQuery SearchQueryParser::parse(const QSet<QString>& allowedKeys, const QString& line) {
    const QSet<QString> allowed = normalizedKeys(allowedKeys);

    ParsedSearchQuery result;
    QStringList contains;
    QStringList excluded;
    for (const QString& token : tokenize(line)) {
        // Only the first colon separates, so with the key time allowed, time:10:30 has the value
        // 10:30.
        const qsizetype colon = token.indexOf(u':');
        if (colon >= 1 && colon < token.size() - 1) {
            const QString key = token.left(colon).trimmed().toLower();
            const QString value = token.mid(colon + 1).trimmed();
            if (!key.isEmpty() && !value.isEmpty() && allowed.contains(key)) {
                const QString unquoted = unwrapQuotes(value).trimmed();
                // A filter with nothing between its quotes, such as name:"", falls through and is
                // kept as free text.
                if (!unquoted.isEmpty()) {
                    result.filters.append({key, unquoted});
                    continue;
                }
            }
        }
        // A lone minus is too short and becomes free text. A quoted "-x" starts with the quote, so
        // it skips this branch too, which is what lets build protect such words.
        if (token.size() >= 2 && token.startsWith(u'-')) {
            const QString word = unwrapQuotes(token.mid(1).trimmed()).trimmed();
            if (!word.isEmpty()) {
                excluded.append(word);
                continue;
            }
        }
        const QString text = unwrapQuotes(token).trimmed();
        if (!text.isEmpty())
            contains.append(text);
    }

    result.containsText = contains.join(u' ').trimmed();
    result.notContainsText = excluded.join(u' ').trimmed();
    QStringList raw;
    if (!result.containsText.isEmpty())
        raw.append(result.containsText);
    // Every word gets its own minus: -"a b" is one excluded token but appears as -a -b in
    // rawQuery.
    for (const QString& word : wordsOf(result.notContainsText))
        raw.append(u'-' + word);
    result.rawQuery = raw.join(u' ').trimmed();
    return result;
}

QString SearchQueryParser::build(const QString& containsText, const QList<ParsedSearchFilter>& filters,
                                 const QString& notContainsText, const QSet<QString>& allowedKeys) {
    QStringList parts;
    for (const ParsedSearchFilter& filter : filters) {
        const QString key = filter.key.trimmed();
        const QString value = filter.value.trimmed();
        if (key.isEmpty() || value.isEmpty())
            continue;
        // The quotes go around the value only, as in name:"a b", because parse looks for the key
        // before the colon.
        parts.append(key + u':' + (containsSpace(value) ? kQuote + value + kQuote : value));
    }
    // Quoted, "-word" and "key:value" are free text again when read back.
    const QSet<QString> allowed = normalizedKeys(allowedKeys);
    // With no allowedKeys, only words starting with a minus are quoted; a word like name:x is
    // written as it is.
    for (const QString& word : wordsOf(containsText))
        parts.append(readsAsSyntax(word, allowed) ? kQuote + word + kQuote : word);
    for (const QString& word : wordsOf(notContainsText))
        parts.append(u'-' + word);
    return parts.join(u' ').trimmed();
}

} // namespace orv
