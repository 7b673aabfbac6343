#include "core/utils/string_super_utils.h"

#include <QRegularExpression>
#include <QStringList>

namespace orv {

namespace {

// The first n user-perceived characters, so that a surrogate pair is never
// cut in half.
QString leadingChars(const QString& word, int n) {
    int end = 0;
    for (int i = 0; i < n && end < word.size(); ++i)
        end += (word.at(end).isHighSurrogate() && end + 1 < word.size()) ? 2 : 1;
    return word.left(end);
}

} // namespace

QString StringSuperUtils::initials(const QString& name) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(whitespace, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() == 1)
        return leadingChars(words.first(), 2).toUpper();
    return (leadingChars(words.at(0), 1) + leadingChars(words.at(1), 1)).toUpper();
}

} // namespace orv
