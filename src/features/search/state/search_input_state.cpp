/*
 * Implements an immutable-style search state: the shared filter values and entries it is built
 * from, copying with changes, comparison, hashing and a text form. Filter values and entries are
 * held through shared pointers to const objects, so an edit makes a new object and copied states
 * share the rest. Equality, hash and text form all go by the addresses of those objects, not by
 * their contents. A new state comes from one of the constructors or from copyWith, and questions
 * such as the search failure or the phase of the inline hits are answered from its stored fields.
 */
#include "features/search/state/search_input_state.h"

#include <QHashFunctions>
#include <QStringList>

namespace orv {

namespace {

// Absent, empty and whitespace-only text all count as blank, so "  " is treated like no text.
bool blank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

// The address stands for the object's identity: two texts agree for live objects only if they are
// the same object. Null gives 0x0.
QString pointerText(const void* p) {
    return QStringLiteral("0x%1").arg(quintptr(p), 0, 16);
}

// A null hit is written as "null" instead of being dereferenced, and an empty list gives "[]".
QString hitsText(const QList<ResultEntry>& hits) {
    QStringList keys;
    for (const ResultEntry& hit : hits)
        keys.append(hit ? hit->key() : QStringLiteral("null"));
    return QLatin1Char('[') + keys.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Writes each entry as its field id, "@" and its address, so a person entry of field 12 reads like
// "{persons: [12@0x...]}". Entries are dereferenced unchecked and must not be null.
QString mapText(const SearchFilterMap& map) {
    QStringList parts;
    for (const auto& [category, entries] : map) {
        QStringList fields;
        for (const SearchFilterEntryRef& e : entries)
            fields.append(QString::number(e->field.id) + QLatin1Char('@') + pointerText(e.get()));
        parts.append(searchCategoryName(category) + QStringLiteral(": [") +
                     fields.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

// No category gives "null", which keeps it apart from the category "all".
QString searchCategoryName(std::optional<SearchCategory> category) {
    if (!category)
        return QStringLiteral("null");
    switch (*category) {
    case SearchCategory::all:
        return QStringLiteral("all");
    case SearchCategory::persons:
        return QStringLiteral("persons");
    case SearchCategory::events:
        return QStringLiteral("events");
    case SearchCategory::documents:
        return QStringLiteral("documents");
    }
    // Reached only by a value outside the listed enumerators. As the switch has no default, a
    // compiler can warn when a new enumerator lacks its case.
    return QString();
}

// Only the two texts are trimmed before they are judged, so a value holding just text "  " is
// empty, while one with a date is not.
bool SearchFilterValue::isEmpty() const {
    return blank(text) && blank(selectedId) && !number && !boolValue && !date;
}

// One object serves the whole program, created on the first call. Since states compare filters by
// address, two fresh states are equal only because both point to this same object.
const SearchFilterValueRef& emptySearchFilterValue() {
    static const SearchFilterValueRef empty = std::make_shared<const SearchFilterValue>();
    return empty;
}

// Each call allocates a new object, so two values with the same contents still make the states
// that hold them unequal.
SearchFilterValueRef makeFilterValue(SearchFilterValue value) {
    return std::make_shared<const SearchFilterValue>(std::move(value));
}

// Without a new value the old one is shared, but the entry itself is new, so a state holding the
// copy differs from one holding the original.
SearchFilterEntryRef SearchFilterEntry::copyWith(std::optional<SearchFilterValueRef> newValue) const {
    return makeFilterEntry(field, newValue ? *newValue : value);
}

// The braces fill the entry by position: field first, then value.
SearchFilterEntryRef makeFilterEntry(FieldModel field, SearchFilterValueRef value) {
    return std::make_shared<const SearchFilterEntry>(SearchFilterEntry{std::move(field), std::move(value)});
}

// The three filters start at the shared empty value instead of null, so readers can dereference
// them in a fresh state.
SearchInputState::SearchInputState()
    : m_containsFilter(emptySearchFilterValue()), m_notContainsFilter(emptySearchFilterValue()),
      m_fileContentsFilter(emptySearchFilterValue()) {}

// Delegates first so that the filters get their empty value. A delegating constructor cannot also
// initialize members in its list, hence the assignments in the body.
SearchInputState::SearchInputState(std::optional<SearchCategory> selectedCategory,
                                   QList<SearchCategory> availableCategories,
                                   SearchFilterMap filterEntriesByCategory, QList<ResultEntry> recentResults)
    : SearchInputState() {
    m_selectedCategory = selectedCategory;
    m_availableCategories = std::move(availableCategories);
    m_filterEntriesByCategory = std::move(filterEntriesByCategory);
    m_recentResults = std::move(recentResults);
}

// Starts from a full copy and overwrites just the fields set in the change. The available
// categories and recent results are not among them, so every copy carries them over.
SearchInputState SearchInputState::copyWith(Change c) const {
    SearchInputState s = *this;
    // An unset change leaves the field alone; a set one is moved out, which is fine as the change
    // was passed by value.
    auto take = [](auto& field, auto& change) {
        if (change)
            field = std::move(*change);
    };
    take(s.m_isOverlayOpen, c.isOverlayOpen);
    take(s.m_activePanel, c.activePanel);
    take(s.m_hasInvalidQueryFilter, c.hasInvalidQueryFilter);
    take(s.m_query, c.query);
    take(s.m_selectedCategory, c.selectedCategory);
    take(s.m_filterEntriesByCategory, c.filterEntriesByCategory);
    take(s.m_containsFilter, c.containsFilter);
    take(s.m_notContainsFilter, c.notContainsFilter);
    take(s.m_isFileContentsFilterAdded, c.isFileContentsFilterAdded);
    take(s.m_fileContentsFilter, c.fileContentsFilter);
    take(s.m_quickResults, c.quickResults);
    take(s.m_inlineResults, c.inlineResults);
    take(s.m_hasCommittedSearch, c.hasCommittedSearch);
    take(s.m_isLoading, c.isLoading);
    // A cause belongs to its message, so a change of message first drops the old cause. This must
    // come before the cause is taken below: a change with both ends with its own cause, one with
    // the message alone ends with none.
    if (c.errorMessage)
        s.m_errorCause = FailureCause::none;
    take(s.m_errorMessage, c.errorMessage);
    take(s.m_errorCause, c.errorCause);
    take(s.m_saveFailure, c.saveFailure);
    return s;
}

// No category, or one without entries in the map, gives an empty list. The list is returned by
// value, so editing it does not touch the state.
SearchFilterEntries SearchInputState::entriesOf(std::optional<SearchCategory> category) const {
    if (!category)
        return {};
    const auto found = m_filterEntriesByCategory.find(*category);
    return found == m_filterEntriesByCategory.end() ? SearchFilterEntries{} : found->second;
}

// The message alone decides whether there is a failure; a cause without a message yields none.
std::optional<Failure> SearchInputState::searchFailure() const {
    if (!m_errorMessage)
        return std::nullopt;
    return Failure{*m_errorMessage, 0, m_errorCause};
}

// The order of the checks matters: a failure wins even while loading. Loading counts as busy only
// with no hits to show, so with three earlier hits the phase stays answered during a new search.
// An idle state without hits is answered too.
SearchHitsPhase SearchInputState::inlineHitsPhase() const {
    if (m_errorMessage)
        return SearchHitsPhase::failed;
    if (m_isLoading && (!m_inlineResults || m_inlineResults->isEmpty()))
        return SearchHitsPhase::busy;
    return SearchHitsPhase::answered;
}

// Lists and the map are compared in depth down to their shared pointers, which are equal only for
// the same object. A field added to the state must be added here, or changes to it go unnoticed by
// comparisons.
bool operator==(const SearchInputState& a, const SearchInputState& b) {
    return a.m_isOverlayOpen == b.m_isOverlayOpen && a.m_activePanel == b.m_activePanel &&
           a.m_hasInvalidQueryFilter == b.m_hasInvalidQueryFilter && a.m_query == b.m_query &&
           a.m_selectedCategory == b.m_selectedCategory &&
           a.m_availableCategories == b.m_availableCategories &&
           a.m_filterEntriesByCategory == b.m_filterEntriesByCategory &&
           a.m_containsFilter == b.m_containsFilter && a.m_notContainsFilter == b.m_notContainsFilter &&
           a.m_isFileContentsFilterAdded == b.m_isFileContentsFilterAdded &&
           a.m_fileContentsFilter == b.m_fileContentsFilter && a.m_recentResults == b.m_recentResults &&
           a.m_quickResults == b.m_quickResults && a.m_inlineResults == b.m_inlineResults &&
           a.m_hasCommittedSearch == b.m_hasCommittedSearch && a.m_isLoading == b.m_isLoading &&
           a.m_errorMessage == b.m_errorMessage && a.m_errorCause == b.m_errorCause &&
           a.m_saveFailure == b.m_saveFailure;
}

// Must use nothing that equality ignores, so that equal states hash alike; for this reason it
// hashes addresses too.
size_t qHash(const SearchInputState& s, size_t seed) {
    QtPrivate::QHashCombine combine;
    auto hits = [&](size_t h, const QList<ResultEntry>& list) {
        for (const ResultEntry& e : list)
            h = combine(h, quintptr(e.get()));
        return h;
    };
    // Whether an error message exists is hashed besides its text, which tells an absent message
    // from an empty one. An absent and an empty save failure hash alike, which costs only a
    // collision, as equality still separates them.
    size_t h = qHashMulti(seed, s.isOverlayOpen(), int(s.activePanel()), s.hasInvalidQueryFilter(), s.query(),
                          s.selectedCategory() ? int(*s.selectedCategory()) : -1,
                          quintptr(s.containsFilter().get()), quintptr(s.notContainsFilter().get()),
                          s.isFileContentsFilterAdded(), quintptr(s.fileContentsFilter().get()),
                          s.hasCommittedSearch(), s.isLoading(), s.errorMessage().value_or(QString()),
                          bool(s.errorMessage()), int(s.errorCause()), s.saveFailure().value_or(QString()));
    for (SearchCategory c : s.availableCategories())
        h = combine(h, int(c));
    for (const auto& [category, entries] : s.filterEntriesByCategory()) {
        h = combine(h, int(category));
        for (const SearchFilterEntryRef& e : entries)
            h = combine(h, quintptr(e.get()));
    }
    h = hits(h, s.recentResults());
    h = hits(h, s.quickResults());
    // Hashing the presence first tells absent inline results from an empty list, for which the
    // loop would add nothing.
    h = combine(h, bool(s.inlineResults()));
    if (s.inlineResults())
        h = hits(h, *s.inlineResults());
    return h;
}

// Meant for reading, not for storing: filters and entries appear as addresses, which change from
// run to run.
QString SearchInputState::toString() const {
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QStringList categories;
    for (SearchCategory c : m_availableCategories)
        categories.append(searchCategoryName(c));
    const QStringList fields{
        QStringLiteral("isOverlayOpen: ") + flag(m_isOverlayOpen),
        QStringLiteral("activePanel: ") + (m_activePanel == SearchOverlayPanel::quickResults
                                               ? QStringLiteral("quickResults")
                                               : QStringLiteral("filters")),
        QStringLiteral("hasInvalidQueryFilter: ") + flag(m_hasInvalidQueryFilter),
        QStringLiteral("query: ") + m_query,
        QStringLiteral("selectedCategory: ") + searchCategoryName(m_selectedCategory),
        QStringLiteral("availableCategories: [") + categories.join(QStringLiteral(", ")) + QLatin1Char(']'),
        QStringLiteral("filterEntriesByCategory: ") + mapText(m_filterEntriesByCategory),
        QStringLiteral("containsFilter: ") + pointerText(m_containsFilter.get()),
        QStringLiteral("notContainsFilter: ") + pointerText(m_notContainsFilter.get()),
        QStringLiteral("isFileContentsFilterAdded: ") + flag(m_isFileContentsFilterAdded),
        QStringLiteral("fileContentsFilter: ") + pointerText(m_fileContentsFilter.get()),
        QStringLiteral("recentResults: ") + hitsText(m_recentResults),
        QStringLiteral("quickResults: ") + hitsText(m_quickResults),
        QStringLiteral("inlineResults: ") +
            (m_inlineResults ? hitsText(*m_inlineResults) : QStringLiteral("null")),
        QStringLiteral("hasCommittedSearch: ") + flag(m_hasCommittedSearch),
        QStringLiteral("isLoading: ") + flag(m_isLoading),
        QStringLiteral("errorMessage: ") + m_errorMessage.value_or(QStringLiteral("null")),
    };
    return QStringLiteral("SearchInputState(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace orv
