#include "modules/member/models/member_sorting.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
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

bool isCombiningAccent(char16_t c) {
    return c >= 0x0300 && c <= 0x036F;
}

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
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return compare(a, b) < 0; });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (qsizetype i : order)
        sorted.append(std::move(items[i]));
    items = std::move(sorted);
}

// Appends a lower-cased character, folded.
void appendFolded(char16_t c, std::u16string& out) {
    if (c < 0x80) {
        out += c;
    } else if (const char16_t base = foldedBase(c)) {
        out += base;
    } else if (c == u'ß') {
        out += u"ss";
    } else if (c == u'æ') {
        out += u"ae";
    } else if (c == u'œ') {
        out += u"oe";
    } else if (!isCombiningAccent(c)) {
        out += c;
    }
}

// Appends the folded key of text. Lower-cases one code unit at a time
// without a copy of the text; only a surrogate pair or İ (which becomes two
// units) needs the whole text lower-cased first.
void appendKey(QStringView text, std::u16string& out) {
    const QStringView trimmed = text.trimmed();
    const size_t start = out.size();
    for (const QChar ch : trimmed) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            out += c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        } else if (QChar::isSurrogate(c) || c == 0x0130) {
            out.resize(start);
            for (const QChar lower : trimmed.toString().toLower())
                appendFolded(lower.unicode(), out);
            return;
        } else {
            appendFolded(char16_t(QChar::toLower(c)), out);
        }
    }
}

} // namespace

QString MemberSorting::key(const QString& text) {
    std::u16string out;
    appendKey(text, out);
    return QString(reinterpret_cast<const QChar*>(out.data()), qsizetype(out.size()));
}

int MemberSorting::compareGroupNodes(const Node& a, const Node& b) {
    // Roots compare by id alone: their titles are never folded.
    const bool roots = rank(a) == 0 && rank(b) == 0;
    return compareNodesWithKeys(a, roots ? QString() : key(a.title()), b, roots ? QString() : key(b.title()));
}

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
    sortByKeys(nodes, [&](qsizetype a, qsizetype b) {
        return compareNodesWithKeys(nodes[a], keys[size_t(a)], nodes[b], keys[size_t(b)]);
    });
}

void MemberSorting::sortPersons(QList<PersonSummaryModel>& persons) {
    // Every key in one buffer, and the first eight code units of each last
    // name's key in the sorted entry itself: most comparisons then read two
    // integers and no string.
    struct Keys {
        size_t lastAt;
        size_t lastSize;
        size_t firstAt;
        size_t firstSize;
    };
    struct Entry {
        quint64 head[2];
        qsizetype index;
    };
    const QList<PersonSummaryModel>& input = persons; // reading must not detach a shared list
    std::u16string text;
    text.reserve(size_t(persons.size()) * 16);
    std::vector<Keys> keys;
    keys.reserve(size_t(persons.size()));
    std::vector<Entry> entries;
    entries.reserve(size_t(persons.size()));
    for (qsizetype i = 0; i < persons.size(); ++i) {
        const PersonSummaryModel& p = input[i];
        Keys k;
        k.lastAt = text.size();
        appendKey(p.lastName, text);
        k.lastSize = text.size() - k.lastAt;
        k.firstAt = text.size();
        appendKey(p.firstName, text);
        k.firstSize = text.size() - k.firstAt;
        // Code units in order from the high bits, zeros after the end: the
        // integers order as the texts do wherever they differ.
        Entry e{{0, 0}, i};
        for (size_t u = 0; u < std::min<size_t>(k.lastSize, 8); ++u)
            e.head[u / 4] |= quint64(text[k.lastAt + u]) << (48 - 16 * (u % 4));
        keys.push_back(k);
        entries.push_back(e);
    }
    const std::u16string_view all(text);
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        const Keys& ka = keys[size_t(a.index)];
        const Keys& kb = keys[size_t(b.index)];
        if (const int byLast = all.substr(ka.lastAt, ka.lastSize).compare(all.substr(kb.lastAt, kb.lastSize));
            byLast != 0)
            return byLast < 0;
        if (const int byFirst =
                all.substr(ka.firstAt, ka.firstSize).compare(all.substr(kb.firstAt, kb.firstSize));
            byFirst != 0)
            return byFirst < 0;
        return input[a.index].id < input[b.index].id;
    });
    // A list shared with the caller's copy is copied from, not detached first.
    QList<PersonSummaryModel> sorted;
    sorted.reserve(persons.size());
    if (persons.isDetached()) {
        for (const Entry& e : entries)
            sorted.append(std::move(persons[e.index]));
    } else {
        for (const Entry& e : entries)
            sorted.append(input[e.index]);
    }
    persons = std::move(sorted);
}

} // namespace orv
