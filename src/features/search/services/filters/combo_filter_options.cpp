/*
 * Prepares the entries of a selection list for searching and ranks them against typed text. build
 * computes the lower-cased label and the word starts once; filter then only looks up positions in
 * them. Both sides are lower-cased and trimmed, so the comparison ignores case and outer blanks.
 */
#include "features/search/services/filters/combo_filter_options.h"

#include <algorithm>

#include <QSet>

namespace orv {

namespace {

// Gives the index of each character that follows white space or opens the text: "main street"
// gives 0 and 5. The indexes ascend, which the binary search in filter relies on.
QList<qsizetype> wordStartsOf(const QString& text) {
    QList<qsizetype> starts;
    bool inSpace = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool space = text.at(i).isSpace();
        if (!space && inSpace)
            starts.append(i);
        inSpace = space;
    }
    return starts;
}

} // namespace

QList<ComboFilterOption> ComboFilterOptions::build(const QList<TxtModel>& txts) {
    QList<ComboFilterOption> options;
    options.reserve(txts.size());
    QSet<QPair<int, QString>> seen;
    for (const TxtModel& txt : txts) {
        const QString label = txt.txtName.value_or(QString()).trimmed();
        if (label.isEmpty())
            continue;
        QString folded = label.toLower();
        if (seen.contains({txt.id, folded}))
            continue;
        seen.insert({txt.id, folded});
        // Taken from folded rather than label, since filter searches folded and lower-casing can
        // change a text's length. It must happen before folded is moved away on the next line.
        QList<qsizetype> starts = wordStartsOf(folded);
        options.append({txt.id, label, std::move(folded), std::move(starts)});
    }
    // Stable, so entries with the same lower-cased label but different ids keep their order from
    // the input.
    std::stable_sort(
        options.begin(), options.end(),
        [](const ComboFilterOption& a, const ComboFilterOption& b) { return a.folded < b.folded; });
    return options;
}

QList<ComboFilterOption> ComboFilterOptions::filter(const QList<ComboFilterOption>& options,
                                                    const QString& typed, int limit) {
    const QString needle = typed.trimmed().toLower();
    if (needle.isEmpty())
        return options.mid(0, limit);

    // The groups hold pointers into options, which stays unchanged during the call; only the
    // entries shown are copied.
    QList<const ComboFilterOption*> starting;
    QList<const ComboFilterOption*> wordStarting;
    QList<const ComboFilterOption*> containing;
    for (const ComboFilterOption& option : options) {
        // One search per option: most labels do not hold the text at all.
        qsizetype at = option.folded.indexOf(needle);
        if (at < 0)
            continue;
        if (at == 0) {
            starting.append(&option);
            // The rest can only come after these.
            if (starting.size() >= limit)
                break;
            continue;
        }
        // A full group ahead leaves no room for this one.
        if (wordStarting.size() >= limit)
            continue;
        bool atWord = false;
        // Tries later occurrences until one begins a word: "an" in "jean anders" is found at 2,
        // inside a word, then at 5, where a word starts.
        for (; at >= 0 && !atWord; at = option.folded.indexOf(needle, at + 1))
            atWord = std::binary_search(option.wordStarts.cbegin(), option.wordStarts.cend(), at);
        if (atWord)
            wordStarting.append(&option);
        else if (containing.size() < limit)
            containing.append(&option);
    }

    QList<ComboFilterOption> shown;
    // Better groups fill the list first: with a limit of 12, 5 labels in the first group leave 7
    // places for the others.
    for (const auto* group : {&starting, &wordStarting, &containing}) {
        for (const ComboFilterOption* option : *group) {
            if (shown.size() >= limit)
                return shown;
            shown.append(*option);
        }
    }
    return shown;
}

} // namespace orv
