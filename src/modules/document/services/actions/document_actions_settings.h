#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "core/scope/provider.h"
#include "modules/document/services/working_copy/local_document_watch_manager.h"

namespace orv {

// Where transfers stage their bytes and how file watches time saves.
struct DocumentActionsSettings {
    // Outside the store, so the store only ever sees whole files.
    QString scratchDirectory;
    LocalDocumentWatchManager::Timing watchTiming = {};
    // The tenant the user works in; none while no session is loaded.
    std::function<std::optional<int>()> activeTenantId = {};
};

// What the document operations ask of the screens' state, which lives in
// the views library: installed there, empty (doing nothing) without it.
struct DocumentViewHooks {
    // Takes the document's row out of the tenant's shown result list and
    // selects the next one, when that list shows the folder.
    std::function<void(int tenantId, int folderId, int documentId)> removeDocumentRow = {};
};

// How the scope's holders stage transfers and time watches.
extern const Provider<DocumentActionsSettings> documentActionsSettingsProvider;
extern const Provider<DocumentViewHooks> documentViewHooksProvider;

} // namespace orv
