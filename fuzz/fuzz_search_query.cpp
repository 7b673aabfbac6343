// The line of the global search: read, written back in its canonical form,
// and read again.

#include <QSet>

#include "features/search/services/search_query_parser.h"
#include "fuzz_support.h"

using namespace orv;

namespace {

bool holdsQuote(const ParsedSearchQuery& q) {
    if (q.containsText.contains(u'"') || q.notContainsText.contains(u'"'))
        return true;
    for (const ParsedSearchFilter& f : q.filters)
        if (f.value.contains(u'"'))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    static const QSet<QString> keys{QStringLiteral("name"), QStringLiteral("ort"), QStringLiteral(" PLZ "),
                                    QStringLiteral("e-mail")};
    const QString line = QString::fromUtf8(fuzz::bytes(data, size));
    const ParsedSearchQuery parsed = SearchQueryParser::parse(keys, line);
    // The syntax has no escape for a double quote inside a value.
    if (holdsQuote(parsed))
        return 0;
    const QString canonical =
        SearchQueryParser::build(parsed.containsText, parsed.filters, parsed.notContainsText, keys);
    const ParsedSearchQuery again = SearchQueryParser::parse(keys, canonical);
    // Runs of white space in the free text come back as one blank.
    if (again.filters != parsed.filters || again.containsText != parsed.containsText.simplified() ||
        again.notContainsText != parsed.notContainsText.simplified() ||
        again.rawQuery != parsed.rawQuery.simplified())
        fuzz::violated("the canonical line does not read as the line it was written from");
    return 0;
}
