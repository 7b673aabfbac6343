#pragma once

#include <compare>

#include <QList>

#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "modules/document/models/document_folder.h"
#include "modules/document/models/document_model.h"

namespace orv {

// The keys of the per-record holders; the tenant is part of every key, so
// the same record id in two tenants makes two holders.
struct DocumentsByFolderKey {
    int folderId = 0;
    int tenantId = 0;
    friend auto operator<=>(const DocumentsByFolderKey&, const DocumentsByFolderKey&) = default;
};

struct DocumentKey {
    int documentId = 0;
    int tenantId = 0;
    friend auto operator<=>(const DocumentKey&, const DocumentKey&) = default;
};

struct RootFolderKey {
    int rootFolderId = 0;
    int tenantId = 0;
    friend auto operator<=>(const RootFolderKey&, const RootFolderKey&) = default;
};

// Server data of one record, loaded when first watched and gone after its
// last watcher (watch them; a plain read keeps them for the session). To
// bring one up to date, refresh() the holder that exists
// (AppScope::existing): its watchers keep their handle and see the reload;
// one that does not exist loads afresh when it is next watched. A failure
// carries the message of the repository's error.

// The plain documents of a folder.
class DocumentsByFolder : public AsyncNotifier<QList<DocumentModel>> {
public:
    using AsyncNotifier::AsyncNotifier;
};

// The root folder of the tree that holds a document.
class RootFoldersByDocument : public AsyncNotifier<DocumentFolder> {
public:
    using AsyncNotifier::AsyncNotifier;
};

// The templates kept in a root folder; none is an empty list.
class TemplatesByRootFolder : public AsyncNotifier<QList<DocumentModel>> {
public:
    using AsyncNotifier::AsyncNotifier;
};

extern const Family<DocumentsByFolder, DocumentsByFolderKey> documentsByFolderProvider;
extern const Family<RootFoldersByDocument, DocumentKey> rootFoldersByDocumentProvider;
extern const Family<TemplatesByRootFolder, RootFolderKey> templatesByRootFolderProvider;

} // namespace orv
