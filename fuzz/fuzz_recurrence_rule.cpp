// A series' recurrence rule, read and expanded over a bounded window. The
// first four bytes place the series start and the window; the rest is the
// rule text.

#include "core/time/app_time.h"
#include "fuzz_support.h"
#include "modules/event/services/recurrence_engine.h"

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    if (size < 4)
        return 0;
    // Series from 2000 to about 2045, at any quarter hour; the window of up
    // to two years begins up to 30 years after the series' start.
    const QDate first(2000, 1, 1);
    const QDateTime start(first.addDays((data[0] << 6 | data[1] >> 2) % 16384),
                          QTime(0, 0).addSecs((data[1] & 3) * 6 * 3600 + (data[2] % 24) * 900),
                          AppTime::zone());
    const QDateTime lower = start.addDays(qint64(data[2]) * 43 - 2000);
    const QDateTime upper = lower.addDays(data[3] * 3);
    const QString text = QString::fromUtf8(fuzz::bytes(data + 4, size - 4));

    RecurrenceEngine engine;
    const QList<QDateTime> starts = engine.occurrences(text, start, lower, upper);
    for (qsizetype i = 0; i < starts.size(); ++i) {
        if (starts[i] < lower || starts[i] > upper)
            fuzz::violated("an occurrence outside the window");
        if (i > 0 && !(starts[i - 1] < starts[i]))
            fuzz::violated("occurrences not strictly ascending");
    }
    if (const std::optional<RecurrenceRule> rule = RecurrenceRule::parse(text)) {
        if (rule->count && starts.size() > *rule->count)
            fuzz::violated("more occurrences than the rule's count");
        if (rule->interval < 1)
            fuzz::violated("a rule read with an interval below one");
    }
    return 0;
}
