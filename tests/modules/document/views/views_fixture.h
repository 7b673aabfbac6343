/*
 * Sets up an application scope whose document repository talks to a scripted gateway, and offers
 * shortcuts to load, reload and select in the tree of tenant 1. Served is the common source:
 * folderOf() turns it into the model that node operations take, and folderStream() into the
 * messages a load receives. Replies are queued for one request each, so a serve or fail call has
 * to come before the load it is meant for. The select helpers act on the same holders that the
 * tests then inspect.
 */
#pragma once

#include <QtTest>

#include "modules/document/data/document_fixture.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/tree/document_result_list_selection.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv::test {

constexpr int kTenant = 1;

// One folder as the server streams it.
struct Served {
    int id;
    int parent = 0; // 0: none sent
    int tenant = kTenant;
    int right = 1;
    QString name = {};
};
using ServedList = QList<Served>;

// Both the model and the stream take the name from here, so a folder without a name is called the
// same on either way: id 3 gives "Ordner 3".
inline QString folderName(const Served& s) {
    return s.name.isEmpty() ? QStringLiteral("Ordner %1").arg(s.id) : s.name;
}

inline DocumentFolder folderOf(const Served& s) {
    DocumentFolder folder;
    folder.folderId = s.id;
    folder.name = folderName(s);
    folder.tenantId = s.tenant;
    // The 0 that marks a missing parent in Served becomes an empty optional here, matching the
    // stream, which leaves the field out.
    folder.parentId = s.parent ? std::optional<int>(s.parent) : std::nullopt;
    folder.right = s.right;
    return folder;
}

// The folders as the server streams them, one envelope each.
inline std::vector<communicator::ProtoQuery> folderStream(const ServedList& folders) {
    std::vector<communicator::ProtoQuery> out;
    for (const Served& s : folders) {
        document::ProtoDocumentFolder folder;
        folder.set_id(s.id);
        folder.set_name(folderName(s).toStdString());
        folder.set_tenant_id(s.tenant);
        // The tenant's name travels with each folder; there is no separate message for tenants.
        // Tenant 2 is sent as "Pfarrei 2".
        folder.set_tenant_name("Pfarrei " + std::to_string(s.tenant));
        folder.set_right(s.right);
        if (s.parent != 0)
            folder.set_parent_id(s.parent);
        communicator::ProtoQuery envelope;
        *envelope.mutable_data() = wire::pack(folder);
        out.push_back(std::move(envelope));
    }
    return out;
}

using TreeKey_ = DocumentTreeUi::Key;
inline TreeKey_ folderKey(int id) {
    return {id, DocumentTreeNodeType::folder};
}
inline TreeKey_ tenantKey(int id) {
    return {id, DocumentTreeNodeType::tenant};
}

// The documents data side of a scope against the fixture's gateway, which
// scripts the folder stream and the documents of a folder.
struct ViewsFixture : DocumentFixture {
    ViewsFixture() : DocumentFixture(false) {
        // Set in the constructor so that it is in place before a test reads the first provider.
        // The function keeps a pointer to this fixture and uses its members when the repository is
        // made.
        scope.overrideWith(documentRepositoryProvider, [this](AppScope&) {
            DocumentTransferConfig config;
            config.restBase = rest.baseUrl();
            config.track = QStringLiteral("dev");
            return std::make_unique<DocumentRepository>(client.gateway, http, config);
        });
    }

    void serveFolders(const ServedList& folders, bool held = false) {
        Reply reply = Reply::stream(folderStream(folders));
        if (held)
            reply.held();
        // Answers one request only, so each further load needs a call of its own.
        gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, std::move(reply));
    }

    void serveDocuments(int folderId, const QList<int>& ids) {
        std::vector<communicator::ProtoQuery> out;
        for (int id : ids) {
            document::ProtoDocument doc;
            doc.set_id(id);
            doc.set_name("Dokument " + std::to_string(id));
            doc.set_ending("pdf");
            doc.set_folder_id(folderId);
            communicator::ProtoQuery envelope;
            *envelope.mutable_data() = wire::pack(doc);
            out.push_back(std::move(envelope));
        }
        // The documents are sent for the next request by folder, whichever folder it asks for;
        // folderId only fills the field in the documents.
        gateway.replyOnce(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER, Reply::stream(std::move(out)));
    }

    void failFolders() {
        gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                          Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Leserecht"));
    }

    void failDocuments() {
        gateway.replyOnce(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER,
                          Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "Ordner fehlt"));
    }

    // The tenant's tree after its first build from the folders.
    DocumentTreeUi& loadTree(const ServedList& folders) {
        // Comes first because reading the provider starts the load, which must find its reply.
        serveFolders(folders);
        DocumentTreeUi& tree = scope.read(documentTreeUiProvider, kTenant);
        // The wait runs the event loop and ends on an error as well, so callers check hasValue()
        // themselves. A timeout aborts the program: QVERIFY cannot be used in a function that
        // returns a value.
        if (!QTest::qWaitFor([&] { return !tree.state().isLoading(); }))
            qFatal("the tree never loaded");
        return tree;
    }

    // Reloads the folder list and waits for the new tree.
    void reloadFolders(const ServedList& folders) {
        serveFolders(folders);
        // Fetches the holder the scope already has, so a tree must have been loaded before. Its
        // folder list is what the tree is built from.
        FoldersByTenant* list = scope.existing(foldersByTenantProvider, kTenant);
        list->reload();
        DocumentTreeUi& tree = scope.read(documentTreeUiProvider, kTenant);
        // Relies on the tree reporting that it is loading as soon as reload() returns; otherwise
        // the wait would end at once with the old tree.
        if (!QTest::qWaitFor([&] { return !tree.state().isLoading(); }))
            qFatal("the tree never reloaded");
    }

    DocumentResultListSelection& selection() {
        return scope.read(documentResultListSelectionProvider, kTenant);
    }

    void selectDocument(int id, int folderId) {
        DocumentModel doc;
        doc.id = id;
        doc.folderId = folderId;
        selection().select(doc);
    }

    // Selects a node as the tree view does: in the controller, then told.
    void selectNode(DocumentTreeUi& tree, const TreeKey_& key) {
        DocumentTreeController& controller = *tree.tree()->treeController;
        // The controller comes first, then the tree is given the node. The key must exist, since
        // the result of getNode() is dereferenced.
        controller.selectNode(key);
        tree.setSelectedNode(*controller.getNode(key));
    }

    // As a member of the derived struct it is destroyed before the gateway and client of the base,
    // which its holders use.
    AppScope scope; // after the servers: its holders answer through them
};

// No tree and a tree without a selection give the same empty result.
inline std::optional<TreeKey_> selectedKeyOf(const DocumentTreeUi& tree) {
    return tree.tree() ? tree.tree()->selectedKey() : std::nullopt;
}

} // namespace orv::test
