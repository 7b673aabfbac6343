#pragma once

#include <functional>
#include <optional>

#include "features/search/models/result_model.h"
#include "shared/controls/context_menu/super_context_menu.h"

namespace orv {

class AppLocalizations;

// The entries of the documents result pane's context menu, in menu order.
enum class DocumentListContextAction {
    import,
    createEmptyDocument,
    createFromTemplate,
    open,
    openLocalDocumentLocation,
    copy,
    rename,
    download,
    viewOnline,
    copyDownloadLink,
    delete_,
};

// The row menu of the documents result pane: the three ways to make a
// document everywhere, the document's own commands on a row. Built anew at
// each opening, so the web-display label follows the row as last loaded.
// Entries that change something are greyed in a folder the user may only
// read.
class DocumentContextMenuDataSource
    : public SuperContextMenuDataSource<DocumentListContextAction, ResultEntry> {
public:
    using Handler =
        std::function<void(const std::optional<ResultEntry>& item, DocumentListContextAction action)>;

    // Colours of the entries that carry one (ARGB).
    static constexpr quint32 kGreen = 0xff43a047;
    static constexpr quint32 kGrey = 0xff9e9e9e;
    static constexpr quint32 kRed = 0xffe53935;

    DocumentContextMenuDataSource(const AppLocalizations& l10n, Handler handler,
                                  std::function<bool()> folderWritable = {});

    QList<SuperContextMenuAction<DocumentListContextAction>>
    actionsForContext(const std::optional<ResultEntry>& item) const override;
    void onActionSelected(const std::optional<ResultEntry>& item,
                          const DocumentListContextAction& value) override;

private:
    const AppLocalizations& m_l10n;
    Handler m_handler;
    std::function<bool()> m_folderWritable;
};

} // namespace orv
