#pragma once

#include "core/components/widgets/list_tile_row.h"

namespace orv {

// A document's list row: the shared list row in the result-view region,
// not dense, led by the icon of the document's file type.
class DocumentTile : public ListTileRow {
    Q_OBJECT

public:
    static constexpr int kIconSize = 24;

    struct Params {
        QString title;
        QString subtitle;              // empty: title only
        QString fileType;              // extension or type as stored, may be empty
        std::function<void()> onTap{}; // empty: not tappable
        QWidget* trailing = nullptr;   // taken over
    };

    explicit DocumentTile(Params params, QWidget* parent = nullptr);
};

} // namespace orv
