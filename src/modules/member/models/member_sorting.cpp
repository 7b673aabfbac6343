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
    // Every key in one buffer. Each distinct pair of keys is ranked once; the
    // persons are then sorted by rank and id, integers kept side by side. A
    // sort that compared the names themselves read them from all over the
    // buffer whenever two persons share a name, which large lists do often.
    struct Keys {
        size_t lastAt;
        size_t lastSize;
        size_t firstAt;
        size_t firstSize;
    };
    const QList<PersonSummaryModel>& input = persons; // reading must not detach a shared list
    const size_t count = size_t(persons.size());
    std::u16string text;
    text.reserve(count * 16);
    std::vector<Keys> keys;
    keys.reserve(count);
    for (const PersonSummaryModel& p : input) {
        Keys k;
        k.lastAt = text.size();
        appendKey(p.lastName, text);
        k.lastSize = text.size() - k.lastAt;
        k.firstAt = text.size();
        appendKey(p.firstName, text);
        k.firstSize = text.size() - k.firstAt;
        keys.push_back(k);
    }
    const std::u16string_view all(text);
    const auto lastOf = [&](const Keys& k) { return all.substr(k.lastAt, k.lastSize); };
    const auto firstOf = [&](const Keys& k) { return all.substr(k.firstAt, k.firstSize); };

    // The first person of each distinct pair stands for it; an open table
    // of at least twice as many places as persons finds it.
    const auto hashOf = [&](const Keys& k) {
        const size_t last = std::hash<std::u16string_view>()(lastOf(k));
        const size_t first = std::hash<std::u16string_view>()(firstOf(k));
        return last ^ (first + 0x9e3779b97f4a7c15ULL + (last << 6) + (last >> 2));
    };
    size_t places = 16;
    while (places < 2 * count)
        places *= 2;
    std::vector<quint32> table(places, 0); // a slot + 1; 0: empty
    std::vector<size_t> distinct;          // a person per pair, by slot
    std::vector<quint32> slotOf(count);
    for (size_t i = 0; i < count; ++i) {
        const Keys& k = keys[i];
        for (size_t at = hashOf(k) & (places - 1);; at = (at + 1) & (places - 1)) {
            if (table[at] == 0) {
                table[at] = quint32(distinct.size()) + 1;
                slotOf[i] = quint32(distinct.size());
                distinct.push_back(i);
                break;
            }
            const Keys& other = keys[distinct[table[at] - 1]];
            if (lastOf(other) == lastOf(k) && firstOf(other) == firstOf(k)) {
                slotOf[i] = table[at] - 1;
                break;
            }
        }
    }
    // The pairs in order; the first eight code units of each last name's
    // key in the sorted entry itself: most comparisons then read two
    // integers and no string.
    struct Head {
        quint64 head[2];
        quint32 slot;
    };
    std::vector<Head> order;
    order.reserve(distinct.size());
    for (quint32 slot = 0; slot < quint32(distinct.size()); ++slot) {
        const Keys& k = keys[distinct[slot]];
        // Code units in order from the high bits, zeros after the end: the
        // integers order as the texts do wherever they differ.
        Head h{{0, 0}, slot};
        for (size_t u = 0; u < std::min<size_t>(k.lastSize, 8); ++u)
            h.head[u / 4] |= quint64(all[k.lastAt + u]) << (48 - 16 * (u % 4));
        order.push_back(h);
    }
    std::sort(order.begin(), order.end(), [&](const Head& a, const Head& b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        const Keys& ka = keys[distinct[a.slot]];
        const Keys& kb = keys[distinct[b.slot]];
        if (const int byLast = lastOf(ka).compare(lastOf(kb)); byLast != 0)
            return byLast < 0;
        return firstOf(ka) < firstOf(kb);
    });
    std::vector<quint32> rankOf(distinct.size());
    for (quint32 r = 0; r < quint32(order.size()); ++r)
        rankOf[order[r].slot] = r;

    struct Entry {
        quint32 rank;
        int id;
        qsizetype index;
    };
    std::vector<Entry> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
        entries.push_back({rankOf[slotOf[i]], input[qsizetype(i)].id, qsizetype(i)});
    // The index last: persons alike in all but their place keep it.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.id != b.id)
            return a.id < b.id;
        return a.index < b.index;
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
