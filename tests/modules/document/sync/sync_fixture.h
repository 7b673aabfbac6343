#pragma once

#include <QTemporaryDir>
#include <QtTest>

#include "devserver/sample_data.h"
#include "modules/document/data/document_fixture.h"
#include "modules/document/mappers/document_mapper.h"
#include "modules/document/services/working_copy/document_sync_coordinator.h"
#include "modules/document/services/working_copy/document_sync_service.h"
#include "modules/document/working_copy/working_copy_fixture.h"

namespace orv {
inline char* toString(DocumentConflictChoice choice) {
    return qstrdup(qPrintable(documentConflictChoiceName(choice)));
}
} // namespace orv

namespace orv::test {

// A working-copy store, the sync service and coordinator over a real
// gateway and REST server that keep records and bytes like the devserver.
// Records are seeded here, so each case decides who changed them and when.
struct SyncFixture {
    static constexpr int kTenant = 1;
    static constexpr int kMe = int(devserver::SampleData::userId);
    static constexpr int kColleague = 4242;
    static constexpr qint64 kSeedTime = 1709626500000; // 2024-03-05T08:15:00Z

    explicit SyncFixture(std::chrono::milliseconds stall = std::chrono::seconds(60))
        : net(true, stall), backEnd(net), service(store.manager, *net.repository, scratch.path()),
          coordinator(store.manager, service) {}

    // A document of the server with content; changedBy none leaves the
    // record without change and creation times.
    DocumentModel seed(const QString& name, const QString& ext, const QByteArray& bytes,
                       std::optional<int> changedBy = kMe) {
        document::ProtoDocument record;
        record.set_name(name.toStdString());
        record.set_ending(ext.toStdString());
        record.set_folder_id(3);
        record.set_document_tenant_id(kTenant);
        if (changedBy) {
            record.set_created_date(kSeedTime);
            record.set_created_user_id(*changedBy);
            record.set_changed_date(kSeedTime);
            record.set_changed_user_id(*changedBy);
            record.set_changed_user_name(*changedBy == kMe ? "demo" : "Colleague");
        }
        const qint64 id = backEnd.store.withRecords([&](devserver::Records& records) {
            return records.insert(kTenant, devserver::FileTransfers::documentKind, record);
        });
        if (!backEnd.transfers.putBytes(kTenant, id, bytes))
            qFatal("cannot seed bytes");
        return DocumentMapper::mapDocument(record);
    }

    // Someone changes the document on the server one minute later.
    void serverEdit(const DocumentModel& d, const QByteArray& bytes, int by = kColleague) {
        backEnd.store.withRecords([&](devserver::Records& records) {
            auto record =
                records.get<document::ProtoDocument>(kTenant, devserver::FileTransfers::documentKind, d.id);
            record->set_changed_date(record->changed_date() + 60000);
            record->set_changed_user_id(by);
            records.put(kTenant, devserver::FileTransfers::documentKind, d.id, wire::pack(*record));
        });
        if (!backEnd.transfers.putBytes(kTenant, d.id, bytes))
            qFatal("cannot change bytes");
    }

    // Someone renames the document on the server.
    void renameOnServer(const DocumentModel& d, const char* name) {
        backEnd.store.withRecords([&](devserver::Records& records) {
            auto record =
                records.get<document::ProtoDocument>(kTenant, devserver::FileTransfers::documentKind, d.id);
            record->set_name(name);
            records.put(kTenant, devserver::FileTransfers::documentKind, d.id, wire::pack(*record));
        });
    }

    // A draft beside a synchronised copy in the folder of one document, as
    // a rename leaves it: the document, whose copy is at copy, renamed to
    // newName on the server and in the store, then one of the two names
    // saved by an editor, both a few seconds ago. With draftUnderOldName the
    // editor saved the draft under the name it held (the newest file);
    // otherwise the draft is under the new name and the editor saved the
    // old name again unchanged, later.
    struct DraftBeside {
        DocumentModel renamed;
        QString synced;
        QString draft;
    };
    DraftBeside draftBeside(const LocalDocumentManager& manager, const DocumentModel& d, const QString& copy,
                            const char* newName, bool draftUnderOldName, const QByteArray& draft) {
        renameOnServer(d, newName);
        DraftBeside made{d.copyWith({.name = QString::fromUtf8(newName)}), copy, copy};
        const Status moved = WorkingCopyFixture::await<Status>([&](QObject* c, Callback<Status> done) {
            manager.renameLocalDocument(d, made.renamed, c, done);
        });
        const QString renamedFile = manager.getDocumentFile(made.renamed).value();
        if (!moved || !QFileInfo::exists(renamedFile) || QFileInfo::exists(copy))
            qFatal("the copy did not follow the rename");
        const QByteArray synced = WorkingCopyFixture::read(renamedFile);
        if (draftUnderOldName) {
            made.synced = renamedFile;
            WorkingCopyFixture::writeDated(copy, draft, -4);
        } else {
            made.draft = renamedFile;
            WorkingCopyFixture::writeDated(renamedFile, draft, -8);
            WorkingCopyFixture::writeDated(copy, synced, -4);
        }
        return made;
    }

    QByteArray serverBytes(const DocumentModel& d) const {
        return WorkingCopyFixture::read(backEnd.transfers.fileOf(kTenant, d.id).value());
    }

    // A prompt that answers later, as a dialog would, and counts its calls.
    DocumentConflictPrompt prompt(std::optional<DocumentConflictChoice> answer) {
        return [this, answer](const DocumentModel&, const QString& file, QObject* context,
                              Callback<std::optional<DocumentConflictChoice>> done) {
            ++asked;
            askedAbout.append(file);
            deliver<std::optional<DocumentConflictChoice>>(context, std::move(done), answer);
        };
    }
    // The question which of several files of the folder to open: records
    // the names it showed and answers by fileChoice (none: closed).
    std::function<std::optional<QString>(const QStringList& names)> fileChoice;
    QList<QStringList> filesAsked;
    DocumentFileChoicePrompt filePrompt() {
        return [this](const QList<DocumentSyncItem>& files, QObject* context,
                      Callback<std::optional<QString>> done) {
            QStringList names;
            for (const DocumentSyncItem& file : files)
                names.append(QFileInfo(file.file).fileName());
            names.sort();
            filesAsked.append(names);
            deliver<std::optional<QString>>(context, std::move(done),
                                            fileChoice ? fileChoice(names) : std::nullopt);
        };
    }

    DocumentMessageSink messageSink() {
        return [this](const QString& text) { messages.append(text); };
    }

    std::optional<DocumentSyncOpenResult> open(const DocumentModel& d,
                                               std::optional<DocumentConflictChoice> answer = std::nullopt) {
        return WorkingCopyFixture::await<std::optional<DocumentSyncOpenResult>>(
            [&](QObject* c, Callback<std::optional<DocumentSyncOpenResult>> done) {
                coordinator.openWithConflictHandling(openTexts, d, prompt(answer), filePrompt(),
                                                     messageSink(), c, done);
            });
    }
    RepoResult<DocumentModel> save(const DocumentModel& d, const QString& file,
                                   std::optional<DocumentConflictChoice> answer = std::nullopt) {
        return WorkingCopyFixture::await<RepoResult<DocumentModel>>(
            [&](QObject* c, Callback<RepoResult<DocumentModel>> done) {
                coordinator.saveWithConflictHandling(saveTexts, kMe, d, file, prompt(answer), messageSink(),
                                                     std::nullopt, c, done);
            });
    }
    std::optional<LocalDocumentMetadata> metadata(const DocumentModel& d) const {
        return store.manager.readMetadata(d).value();
    }
    DocumentSyncState stateOf(const DocumentModel& d) {
        const auto server = WorkingCopyFixture::await<RepoResult<DocumentModel>>(
            [&](QObject* c, Callback<RepoResult<DocumentModel>> done) {
                net.repository->queryDocumentById(kTenant, d.id, c, done);
            });
        return store.syncInfo(*server.data(), documentChangeTime(*server.data())).value().state;
    }
    bool scratchIsEmpty() const {
        return QDir(scratch.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
            .isEmpty();
    }
    int puts() const { return int(net.rest.requestsTo(devserver::FileTransfers::uploadPath).size()); }
    int gets() const { return int(net.rest.requestsTo(devserver::FileTransfers::downloadPath).size()); }

    const DocumentSyncCoordinator::OpenTexts openTexts{u"could not open"_qs, u"upload failed"_qs};
    const DocumentSyncCoordinator::SaveTexts saveTexts{u"check failed"_qs, u"upload failed"_qs,
                                                       u"draft discarded"_qs};

    DocumentFixture net;
    SampleBackEnd backEnd;
    WorkingCopyFixture store;
    QTemporaryDir scratch;
    DocumentSyncService service;
    DocumentSyncCoordinator coordinator;
    int asked = 0;
    QStringList askedAbout; // the file each question named
    QStringList messages;
};

} // namespace orv::test
