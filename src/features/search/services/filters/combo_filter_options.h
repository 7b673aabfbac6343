#pragma once

#include <QList>
#include <QString>

#include "core/models/txt_model.h"

namespace orv {

// One entry of a selection list as the filter's choice editor offers it.
// The lower-cased label and where its words start are worked out once per
// list, so that filtering per keystroke only compares.
struct ComboFilterOption {
    int id = 0;
    QString label;
    QString folded;
    QList<qsizetype> wordStarts;

    QString idText() const { return QString::number(id); }
};

class ComboFilterOptions {
public:
    static constexpr int kMaxShown = 12;

    // Entries with a name, trimmed; an entry whose id and lower-cased name
    // repeat an earlier one's is dropped; sorted by the lower-cased labels
    // in plain character order.
    static QList<ComboFilterOption> build(const QList<TxtModel>& txts);

    // The options for a typed text (lower-cased and trimmed here): those
    // whose label starts with it, then those with a word that does, then
    // those that contain it, each group in option order; at most limit.
    // An empty text keeps every option (up to limit).
    static QList<ComboFilterOption> filter(const QList<ComboFilterOption>& options, const QString& typed,
                                           int limit = kMaxShown);
};

} // namespace orv
