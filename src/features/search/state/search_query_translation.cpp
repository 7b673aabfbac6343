/*
 * Translates between the typed search line, the filter values of the state and the messages for
 * the server. On the way in, SearchQueryParser splits the line by the keys of the selected
 * category, and each piece becomes a typed value according to the kind of its field. On the way
 * out, the same entries become either the canonical line or protobuf filters. Functions that
 * change filters work on a copy of the map and return it. Both directions must agree on keys and
 * text forms, or a built line would read back differently.
 */
#include "features/search/state/search_query_translation.h"

#include <algorithm>
#include <cmath>

#include <QLocale>
#include <QRegularExpression>

#include "core/time/app_time.h"

namespace orv {

namespace {

QString trimmedText(const SearchFilterValueRef& value) {
    return value && value->text ? value->text->trimmed() : QString();
}

// Empty text maps to the one shared empty value because values are compared by identity: two empty
// texts then count as equal, which two separate objects would not.
SearchFilterValueRef textValue(const QString& text) {
    return text.isEmpty() ? emptySearchFilterValue() : makeFilterValue({.text = text});
}

bool hasValue(const SearchFilterEntryRef& entry) {
    return entry->value && !entry->value->isEmpty();
}

// A real in the shortest form that reads back the same; a whole one keeps
// a point and a zero, so it still reads as a real.
QString realText(double d) {
    // A whole real such as 5 gives "5.0", which tryParseQueryNumber cannot read as an integer and
    // so returns as a double again; "5" would come back as a qint64.
    if (std::trunc(d) == d && std::fabs(d) < 1e21)
        return QString::number(d, 'f', 0) + QStringLiteral(".0");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

SearchFieldKind SearchQueryTranslation::fieldKind(const FieldModel& field) {
    const QString type = field.fieldTypeName.toLower();
    if (type == QLatin1String("date") || type == QLatin1String("datetime"))
        return SearchFieldKind::date;
    if (type == QLatin1String("integer") || type == QLatin1String("double"))
        return SearchFieldKind::number;
    if (type == QLatin1String("bool") || type == QLatin1String("check") || type == QLatin1String("toggle"))
        return SearchFieldKind::toggle;
    if (type == QLatin1String("combo") || type == QLatin1String("comboedit") ||
        type == QLatin1String("comboselectionedit"))
        return SearchFieldKind::selectionList;
    return SearchFieldKind::text;
}

QString SearchQueryTranslation::searchKeyOf(const FieldModel& field) {
    return field.fieldSearchkeyLabel.trimmed().toLower();
}

QSet<QString> SearchQueryTranslation::allowedSearchKeysForCategory(std::optional<SearchCategory> category,
                                                                   const SearchFilterMap& map) {
    QSet<QString> keys;
    if (!category)
        return keys;
    const auto found = map.find(*category);
    if (found == map.end())
        return keys;
    for (const SearchFilterEntryRef& entry : found->second) {
        const QString key = searchKeyOf(entry->field);
        if (!key.isEmpty())
            keys.insert(key);
    }
    return keys;
}

ParsedInputState SearchQueryTranslation::parseInputIntoState(bool applyParsedFilters,
                                                             const SearchInputState& state,
                                                             const QString& input) {
    const std::optional<SearchCategory> category = state.selectedCategory();
    SearchFilterMap map = state.filterEntriesByCategory();
    const ParsedSearchQuery parsed =
        SearchQueryParser::parse(allowedSearchKeysForCategory(category, map), input);
    // Clearing comes before applying, so a filter whose key was deleted from the line loses its
    // value: an entry that held 5 ends up empty instead of keeping 5.
    if (applyParsedFilters && category)
        map = applyParsedFiltersToCategory(*category, parsed.filters,
                                           clearSearchKeyFiltersForCategory(*category, map));
    const QString contains =
        applyParsedFilters ? parsed.containsText.trimmed() : trimmedText(state.containsFilter());
    const QString notContains =
        applyParsedFilters ? parsed.notContainsText.trimmed() : trimmedText(state.notContainsFilter());
    return {std::move(map), textValue(contains), textValue(notContains)};
}

SearchFilterMap SearchQueryTranslation::clearSearchKeyFiltersForCategory(SearchCategory category,
                                                                         const SearchFilterMap& map) {
    SearchFilterMap copy = map;
    SearchFilterEntries& entries = copy[category];
    for (SearchFilterEntryRef& entry : entries) {
        // An entry without a key cannot be typed in the line, so its absence there means nothing
        // and its value stays.
        if (!searchKeyOf(entry->field).isEmpty())
            entry = entry->copyWith(emptySearchFilterValue());
    }
    return copy;
}

SearchFilterMap SearchQueryTranslation::applyParsedFiltersToCategory(SearchCategory category,
                                                                     const QList<ParsedSearchFilter>& filters,
                                                                     const SearchFilterMap& map) {
    SearchFilterMap copy = map;
    const auto found = copy.find(category);
    if (found == copy.end() || found->second.isEmpty())
        return copy;
    QHash<QString, QString> byKey;
    // insert replaces an earlier value, so when the line names a key twice the last one counts: 3
    // and then 5 leaves 5. Keys are normalised as in searchKeyOf, or the lookup below would miss
    // them.
    for (const ParsedSearchFilter& f : filters)
        byKey.insert(f.key.trimmed().toLower(), f.value);
    for (SearchFilterEntryRef& entry : found->second) {
        const QString key = searchKeyOf(entry->field);
        const auto filter = byKey.constFind(key);
        if (key.isEmpty() || filter == byKey.constEnd())
            continue;
        const QString text = filter->trimmed();
        // Stays in place when the text does not fit the field: "abc" for a number or "yes" for a
        // toggle leaves the entry empty rather than at its former value.
        SearchFilterValueRef value = emptySearchFilterValue();
        switch (fieldKind(entry->field)) {
        case SearchFieldKind::date:
            if (const auto date = tryParseQueryDate(text))
                value = makeFilterValue({.date = *date});
            break;
        case SearchFieldKind::number:
            if (const auto number = tryParseQueryNumber(text))
                value = makeFilterValue({.number = *number});
            break;
        case SearchFieldKind::toggle:
            if (text.toLower() == QLatin1String("true"))
                value = makeFilterValue({.boolValue = true});
            else if (text.toLower() == QLatin1String("false"))
                value = makeFilterValue({.boolValue = false});
            break;
        case SearchFieldKind::selectionList:
        case SearchFieldKind::text:
            // A selection list gets just the typed text here; SearchInputNotifier::resolveFrom
            // adds the id, since that needs the text lists.
            value = makeFilterValue({.text = text});
            break;
        }
        entry = entry->copyWith(value);
    }
    return copy;
}

std::optional<QDateTime> SearchQueryTranslation::tryParseQueryDate(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks just the shape: "31.2.2024" passes it and is rejected below as no
    // calendar date. The captures are day, month, year, while QDate takes year, month, day.
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return AppTime::dateTime(date.year(), date.month(), date.day());
}

std::optional<SearchNumber> SearchQueryTranslation::tryParseQueryNumber(const QString& text) {
    // "1,5" reads as 1.5, while "1.234,5" becomes "1.234.5" and fails, so grouping marks are not
    // accepted.
    const QString literal = QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // The integer is tried first to keep whole numbers exact. Digits beyond the range of qint64
    // fail here and go on as a double, which may round them.
    const qint64 integer = literal.toLongLong(&ok);
    if (ok)
        return SearchNumber(integer);
    const double real = literal.toDouble(&ok);
    if (ok && std::isfinite(real))
        return SearchNumber(real);
    return std::nullopt;
}

std::optional<int> SearchQueryTranslation::matchTypedText(const QList<TxtModel>& list, const QString& text) {
    const QString wanted = text.trimmed().toLower();
    for (const TxtModel& txt : list) {
        if (txt.txtName.value_or(QString()).trimmed().toLower() == wanted)
            return txt.id;
    }
    return std::nullopt;
}

QString SearchQueryTranslation::buildQueryFromState(const SearchInputState& state) {
    // The same key set goes to build here and to parse in parseInputIntoState. The file-contents
    // text is not part of the line.
    return SearchQueryParser::build(
        trimmedText(state.containsFilter()),
        buildParsedFiltersFromEntries(state.entriesOf(state.selectedCategory())),
        trimmedText(state.notContainsFilter()),
        allowedSearchKeysForCategory(state.selectedCategory(), state.filterEntriesByCategory()));
}

QList<ParsedSearchFilter>
SearchQueryTranslation::buildParsedFiltersFromEntries(const SearchFilterEntries& entries) {
    QList<ParsedSearchFilter> filters;
    for (const SearchFilterEntryRef& entry : entries) {
        const QString key = searchKeyOf(entry->field);
        // Filters without a key are left out of the line but still reach the server through
        // buildProtoFiltersFromState.
        if (key.isEmpty() || !hasValue(entry))
            continue;
        const std::optional<QString> text = serializeFilterValueForQuery(*entry->value);
        if (text && !text->isEmpty())
            filters.append({key, *text});
    }
    return filters;
}

// The first filled member wins, in the order text, number, boolean, date. A value that holds just
// a selectedId gives none and so does not show in the line.
std::optional<QString> SearchQueryTranslation::serializeFilterValueForQuery(const SearchFilterValue& value) {
    if (value.text && !value.text->trimmed().isEmpty())
        return value.text->trimmed();
    if (value.number) {
        if (const qint64* integer = std::get_if<qint64>(&*value.number))
            return QString::number(*integer);
        return realText(std::get<double>(*value.number));
    }
    if (value.boolValue)
        return *value.boolValue ? QStringLiteral("true") : QStringLiteral("false");
    // Moved to the application zone first, because the same instant can fall on another day
    // elsewhere: midnight at UTC+2 is 22:00 of the day before in UTC. The result, such as
    // 05.03.2024, fits the pattern of tryParseQueryDate.
    if (value.date)
        return AppTime::inAppZone(*value.date).toString(QStringLiteral("dd.MM.yyyy"));
    return std::nullopt;
}

// The id goes before the text: a value with text "Berlin" and selectedId "7" is sent as "7" while
// the line shows "Berlin". Without an id the typed text is sent.
std::optional<QString> SearchQueryTranslation::serializeFilterValueForProto(const SearchFilterValue& value) {
    if (value.selectedId && !value.selectedId->trimmed().isEmpty())
        return value.selectedId->trimmed();
    return serializeFilterValueForQuery(value);
}

QList<communicator::ProtoFilter>
SearchQueryTranslation::buildProtoFiltersFromState(const SearchInputState& state) {
    QList<communicator::ProtoFilter> filters;
    for (const SearchFilterEntryRef& entry : state.entriesOf(state.selectedCategory())) {
        if (!hasValue(entry))
            continue;
        const std::optional<QString> text = serializeFilterValueForProto(*entry->value);
        if (!text || text->isEmpty())
            continue;
        communicator::ProtoFilter& f = filters.emplace_back();
        f.set_field_id(entry->field.id);
        f.set_field_sys(entry->field.fieldSys.toStdString());
        f.set_value(text->toStdString());
        // Sent trimmed but in its own letter case, unlike the key from searchKeyOf.
        const QString label = entry->field.fieldSearchkeyLabel.trimmed();
        if (!label.isEmpty())
            f.set_field_searchkey_label(label.toStdString());
    }
    return filters;
}

bool SearchQueryTranslation::hasActiveFiltersForCategory(std::optional<SearchCategory> category,
                                                         const SearchFilterMap& map) {
    if (!category)
        return false;
    const auto found = map.find(*category);
    return found != map.end() && std::any_of(found->second.cbegin(), found->second.cend(), hasValue);
}

bool SearchQueryTranslation::hasActiveFileContentsFilter(const SearchInputState& state) {
    // An empty optional does not equal a category, so having none selected gives false.
    return state.selectedCategory() == SearchCategory::documents && state.isFileContentsFilterAdded() &&
           !trimmedText(state.fileContentsFilter()).isEmpty();
}

bool SearchQueryTranslation::isSearchable(const SearchInputState& state) {
    return !state.query().trimmed().isEmpty() ||
           hasActiveFiltersForCategory(state.selectedCategory(), state.filterEntriesByCategory()) ||
           !trimmedText(state.containsFilter()).isEmpty() ||
           !trimmedText(state.notContainsFilter()).isEmpty() || hasActiveFileContentsFilter(state);
}

core::ProtoSearchText buildProtoSearchText(const QString& rawQuery, const SearchInputState& state) {
    // rawQuery is taken as given; _loadSearch passes the canonical line from buildQueryFromState.
    core::ProtoSearchText text;
    text.set_raw_query(rawQuery.toStdString());
    text.set_contains_text(trimmedText(state.containsFilter()).toStdString());
    text.set_not_contains_text(trimmedText(state.notContainsFilter()).toStdString());
    // Contents are searched only in documents, and only while the row shows.
    if (state.selectedCategory() == SearchCategory::documents && state.isFileContentsFilterAdded())
        text.set_file_contents_text(trimmedText(state.fileContentsFilter()).toStdString());
    else
        text.set_file_contents_text(std::string());
    return text;
}

} // namespace orv
