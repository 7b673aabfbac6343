#pragma once

#include <compare>

#include <QList>

#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "modules/document/models/document_folder.h"
#include "modules/document/models/document_folder_root_tenant_options.h"
#include "modules/document/models/document_model.h"
#include "modules/document/models/template_root_folder_assignment.h"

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

struct TemplateKey {
    int templateDocumentId = 0;
    int tenantId = 0;
    friend auto operator<=>(const TemplateKey&, const TemplateKey&) = default;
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

// The root folders where a template may be offered, with its links.
class TemplateRootFolderAssignments : public AsyncNotifier<QList<TemplateRootFolderAssignment>> {
public:
    using AsyncNotifier::AsyncNotifier;
};

// The other tenants a root folder of the key's tenant may be shared with,
// in the server's order.
class TenantSharesByRootFolder : public AsyncNotifier<QList<DocumentFolderRootTenantOptions>> {
public:
    using AsyncNotifier::AsyncNotifier;

    // Puts the option in place of the entry of its tenant. Without a loaded
    // list, or without an entry of that tenant, nothing changes.
    void replaceOption(const DocumentFolderRootTenantOptions& option);
    // The loaded entry of a tenant; none while nothing is loaded.
    std::optional<DocumentFolderRootTenantOptions> optionOf(int tenantId) const;
};

extern const Family<DocumentsByFolder, DocumentsByFolderKey> documentsByFolderProvider;
extern const Family<RootFoldersByDocument, DocumentKey> rootFoldersByDocumentProvider;
extern const Family<TemplatesByRootFolder, RootFolderKey> templatesByRootFolderProvider;
extern const Family<TemplateRootFolderAssignments, TemplateKey> templateRootFolderAssignmentsProvider;
// Keyed by the root folder and the tenant that owns it.
extern const Family<TenantSharesByRootFolder, RootFolderKey> tenantSharesByRootFolderProvider;

} // namespace orv
