/*
 * Sorts the group tree's nodes and lists of persons by folded text, so that case and the usual
 * accents do not decide the order. key makes that text; the compare functions fold on each call,
 * while the sort functions fold once per item and let sortByKeys order indices against the stored
 * keys. Group nodes go through compareNodesWithKeys on both paths, but the order of persons is
 * written out twice: comparePersons and sortPersons must change together, or they would disagree.
 */
#include "modules/member/helpers/member_sorting.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace orv {

namespace {

// The base letter of a folded character, or 0 when it stays.
char16_t foldedBase(char16_t c) {
    switch (c) {
    case u'à':
    case u'á':
    case u'â':
    case u'ã':
    case u'ä':
    case u'å':
        return u'a';
    case u'ç':
    case u'ć':
    case u'č':
        return u'c';
    case u'è':
    case u'é':
    case u'ê':
    case u'ë':
        return u'e';
    case u'ì':
    case u'í':
    case u'î':
    case u'ï':
        return u'i';
    case u'ñ':
    case u'ń':
        return u'n';
    case u'ò':
    case u'ó':
    case u'ô':
    case u'õ':
    case u'ö':
    case u'ø':
        return u'o';
    case u'ś':
    case u'š':
        return u's';
    case u'ù':
    case u'ú':
    case u'û':
    case u'ü':
        return u'u';
    case u'ý':
    case u'ÿ':
        return u'y';
    case u'ź':
    case u'ż':
    case u'ž':
        return u'z';
    default:
        return 0;
    }
}

// Accents that follow their letter as separate characters: key drops them, so "e" followed by
// U+0301 gives the same key as "é".
bool isCombiningAccent(char16_t c) {
    return c >= 0x0300 && c <= 0x036F;
}

// The kind of node counts before its title: roots, then folders, then groups, whatever they are
// called.
int rank(const MemberSorting::Node& node) {
    switch (node.type()) {
    case MembersTreeNodeTypes::groupFolderRoot:
        return 0;
    case MembersTreeNodeTypes::groupFolder:
        return 1;
    case MembersTreeNodeTypes::groupHeader:
        return 2;
    }
    return 3;
}

template <class T> int compareIds(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// keyA and keyB must be the keys of a and b; between two roots they are ignored, so empty ones
// will do. Folders titled "Zürich" (id 9) and "zurich" (id 4) tie on the key "zurich", and id 4
// goes first.
int compareNodesWithKeys(const MemberSorting::Node& a, const QString& keyA, const MemberSorting::Node& b,
                         const QString& keyB) {
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra != 0) {
        if (const int byTitle = QString::compare(keyA, keyB); byTitle != 0)
            return byTitle;
    }
    return compareIds(a.id(), b.id());
}

// Sorts items by a comparison of their indices, so that the caller's keys,
// made once per item beforehand, are looked up instead of folded again.
template <class T, class Compare> void sortByKeys(QList<T>& items, Compare compare) {
    std::vector<qsizetype> order(size_t(items.size()));
    std::iota(order.begin(), order.end(), 0);
    // The comparison reads the items through these indices, so none may be moved out before the
    // sort has finished. Equal items keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return compare(a, b) < 0; });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (qsizetype i : order)
        sorted.append(std::move(items[i]));
    items = std::move(sorted);
}

} // namespace

// Trims and lower-cases first, since foldedBase knows only small letters: " Müßig" becomes
// "mussig". A letter without a fold, such as "ł", stays and sorts by its code, after the ASCII
// letters.
QString MemberSorting::key(const QString& text) {
    const QString lower = text.trimmed().toLower();
    QString out;
    out.reserve(lower.size());
    for (const QChar ch : lower) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            out.append(ch);
        } else if (const char16_t base = foldedBase(c)) {
            out.append(QChar(base));
        } else if (c == u'ß') {
            out.append(QLatin1String("ss"));
        } else if (c == u'æ') {
            out.append(QLatin1String("ae"));
        } else if (c == u'œ') {
            out.append(QLatin1String("oe"));
        } else if (!isCombiningAccent(c)) {
            out.append(ch);
        }
    }
    return out;
}

int MemberSorting::compareGroupNodes(const Node& a, const Node& b) {
    // Roots compare by id alone: their titles are never folded.
    const bool roots = rank(a) == 0 && rank(b) == 0;
    return compareNodesWithKeys(a, roots ? QString() : key(a.title()), b, roots ? QString() : key(b.title()));
}

// Last name, then first name, then id; first names are folded only when the last names tie.
int MemberSorting::comparePersons(const PersonSummaryModel& a, const PersonSummaryModel& b) {
    if (const int byLast = QString::compare(key(a.lastName), key(b.lastName)); byLast != 0)
        return byLast;
    if (const int byFirst = QString::compare(key(a.firstName), key(b.firstName)); byFirst != 0)
        return byFirst;
    return compareIds(a.id, b.id);
}

void MemberSorting::sortGroupNodes(QList<Node>& nodes) {
    std::vector<QString> keys;
    keys.reserve(size_t(nodes.size()));
    for (const Node& n : nodes)
        keys.push_back(rank(n) == 0 ? QString() : key(n.title()));
    // Nodes and keys both keep their places while the sort runs, so one index fits both.
    sortByKeys(nodes, [&](qsizetype a, qsizetype b) {
        return compareNodesWithKeys(nodes[a], keys[size_t(a)], nodes[b], keys[size_t(b)]);
    });
}

void MemberSorting::sortPersons(QList<PersonSummaryModel>& persons) {
    struct Keys {
        QString last;
        QString first;
    };
    std::vector<Keys> keys;
    keys.reserve(size_t(persons.size()));
    for (const PersonSummaryModel& p : persons)
        keys.push_back({key(p.lastName), key(p.firstName)});
    sortByKeys(persons, [&](qsizetype a, qsizetype b) {
        const Keys& ka = keys[size_t(a)];
        const Keys& kb = keys[size_t(b)];
        if (const int byLast = QString::compare(ka.last, kb.last); byLast != 0)
            return byLast;
        if (const int byFirst = QString::compare(ka.first, kb.first); byFirst != 0)
            return byFirst;
        return compareIds(persons[a].id, persons[b].id);
    });
}

} // namespace orv
