/*
 * Answers search and history requests from a list of prepared candidates. Both functions pick
 * pointers into the caller's list, and envelopes copies the chosen payloads into a stream of
 * replies. A search first filters the whole list and then cuts out the page, so pages follow the
 * order of the candidates.
 */
#include "devserver/sample/search_sample.h"

#include <QRegularExpression>
#include <QStringList>

#include "core.pb.h"

namespace orv::devserver {

namespace {

QStringList wordsOf(const std::string& text) {
    return QString::fromStdString(text).toLower().split(QRegularExpression(QStringLiteral("\\s+")),
                                                        Qt::SkipEmptyParts);
}

test::Reply envelopes(const std::vector<const SearchCandidate*>& hits,
                      const communicator::ProtoQuery& query) {
    std::vector<communicator::ProtoQuery> items;
    // The client gets one item for each hit, under the action it asked with; no hits give an empty
    // stream.
    for (const SearchCandidate* hit : hits) {
        communicator::ProtoQuery& item = items.emplace_back();
        item.set_action(query.action());
        *item.mutable_data() = hit->answer;
    }
    return test::Reply::stream(std::move(items));
}

} // namespace

test::Reply searchAnswer(const std::vector<SearchCandidate>& candidates,
                         const communicator::ProtoQuery& query) {
    core::ProtoSearchText text;
    query.data().UnpackTo(&text);
    // A payload of another type leaves both word lists empty, so that only the filters narrow the
    // result.
    const QStringList wanted = wordsOf(text.contains_text());
    const QStringList excluded = wordsOf(text.not_contains_text());

    std::vector<const SearchCandidate*> matching;
    for (const SearchCandidate& candidate : candidates) {
        const QString haystack = candidate.text.toLower();
        // Matches parts of words too: "uzer" is found in "Luzern".
        const auto holds = [&](const QString& word) { return haystack.contains(word); };
        const auto passes = [&](const communicator::ProtoFilter& filter) {
            const auto field = candidate.fields.find(filter.field_sys());
            if (field == candidate.fields.end()) {
                const QStringList words = wordsOf(filter.value());
                return std::all_of(words.begin(), words.end(), holds);
            }
            const QString value = QString::fromStdString(filter.value()).trimmed();
            // The text counts only for a value that isn't empty, because each text contains the
            // empty string. An empty filter value thus finds just the records whose stored value
            // is empty.
            return field->second.stored.compare(value, Qt::CaseInsensitive) == 0 ||
                   (!value.isEmpty() && field->second.text.contains(value, Qt::CaseInsensitive));
        };
        if (std::all_of(wanted.begin(), wanted.end(), holds) &&
            std::none_of(excluded.begin(), excluded.end(), holds) &&
            std::all_of(query.filters().begin(), query.filters().end(), passes))
            matching.push_back(&candidate);
    }
    const std::size_t size = query.page_size() > 0 ? std::size_t(query.page_size()) : matching.size();
    // With 25 matches and size 10, page 3 starts at 20 and holds five. Page numbers below 1 count
    // as 1, and a page past the end is empty.
    const std::size_t from = std::size_t(std::max(query.page_number(), 1) - 1) * size;
    std::vector<const SearchCandidate*> page;
    for (std::size_t i = from; i < matching.size() && i < from + size; ++i)
        page.push_back(matching[i]);
    return envelopes(page, query);
}

test::Reply historyAnswer(const std::vector<SearchCandidate>& candidates,
                          const communicator::ProtoQuery& query) {
    std::vector<const SearchCandidate*> recent;
    for (std::size_t i = 0; i < candidates.size() && i < historyEntries; ++i)
        recent.push_back(&candidates[i]);
    return envelopes(recent, query);
}

} // namespace orv::devserver
