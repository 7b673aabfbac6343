#pragma once

#include <QtTest>

#include "modules/document/actions/actions_fixture.h"
#include "modules/document/services/folder_operations/folder_actions.h"
#include "modules/document/state/document_providers.h"

namespace orv::test {

// The documents' sample back end with the scope's actions (German texts),
// and what the sample seeded for tenant 1: the templates, their root
// folder, the other root folders and a folder below a root.
struct TemplatesFixture : ActionsFixture {
    static constexpr int kTenant = SyncFixture::kTenant;

    TemplatesFixture() {
        backEnd.store.withRecords([this](devserver::Records& records) {
            for (const auto& [id, any] : records.all(kTenant, "folder")) {
                document::ProtoDocumentFolder folder;
                any.UnpackTo(&folder);
                if (folder.parent_id() == 0)
                    roots.append(int(id));
                else if (subFolder == 0)
                    subFolder = int(id);
            }
            for (const auto& [id, any] : records.all(kTenant, devserver::FileTransfers::documentKind)) {
                document::ProtoDocument document;
                any.UnpackTo(&document);
                if (document.type() == "template" && templateId == 0) {
                    templateId = int(id);
                    templateRoot = document.folder_id();
                }
                if (document.type() == "template" && document.orig_id() > 0 && linkedTemplateId == 0) {
                    linkedTemplateId = int(id);
                    linkedRoot = document.folder_id();
                }
            }
        });
        if (templateId == 0 || roots.size() < 3 || subFolder == 0 || linkedTemplateId == 0)
            qFatal("the sample has no templates or too few root folders");
        otherRoots = roots;
        otherRoots.removeOne(templateRoot);
    }

    FolderActions& folderActions() { return scope->read(folderActionsProvider); }

    template <class T> T await(const std::function<void(QObject*, Callback<T>)>& call) {
        return WorkingCopyFixture::await<T>(call);
    }

    // A streamed answer the back end gives instead of its own.
    void answerStream(int action, test::Reply reply) {
        backEnd.store.onQueryStream(action, [reply](devserver::Records&, const devserver::StoreCall&) {
            return devserver::StoreAnswer{reply, {}};
        });
    }
    void answerCommand(int action, devserver::RecordStore::Handler handler) {
        backEnd.store.onCommand(action, std::move(handler));
    }

    // The commands of an action the gateway received, decoded.
    template <class Request> QList<Request> sent(int action) const {
        QList<Request> out;
        for (const RecordedRequest& r : net.requestsOf(action)) {
            Request request;
            if (!r.command || wire::unpackInto(r.command->data(), request))
                qFatal("a command without its request");
            out.append(request);
        }
        return out;
    }

    // A holder read like a screen reads it, once it settled.
    template <class Holder> Holder& settled(Holder& holder) {
        if (!QTest::qWaitFor([&] { return !holder.state().isLoading(); }, 60000))
            qFatal("the holder never settled");
        return holder;
    }

    QStringList infos() { return notices(AppMessageType::info); }
    QStringList errors() { return notices(AppMessageType::error); }

    QList<int> roots;
    QList<int> otherRoots;
    int templateId = 0;
    int templateRoot = 0;
    // A template shown in another root folder as a link to templateId's
    // source, and that root folder.
    int linkedTemplateId = 0;
    int linkedRoot = 0;
    int subFolder = 0;
};

// An envelope of a stream carrying the payload.
inline communicator::ProtoQuery streamItem(const google::protobuf::Message& payload) {
    communicator::ProtoQuery envelope;
    *envelope.mutable_data() = wire::pack(payload);
    return envelope;
}

} // namespace orv::test
