#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <QByteArray>
#include <QString>

#include "core/utils/result.h"
#include "devserver/record_store.h"
#include "support/test_http_server.h"

namespace document {
class ProtoDocument;
}

namespace orv::devserver {

// The files part of the store: document bytes moved by transfer ticket.
// The gateway hands out tickets (download, upload, preview); the REST
// server takes an upload by PUT at the ticket's endpoint and answers
// {"fileId": "<id>"}, and serves a download by GET. Bodies go straight
// between the socket and files in the given folder, never whole into
// memory. An upload stores its document record only once every byte has
// arrived: a dropped upload leaves neither record nor file.
//
// The documents module adds its records and queries; the document record
// a finished upload stores is kept under documentKind.
class FileTransfers {
public:
    static constexpr const char* documentKind = "document";
    static constexpr const char* uploadPath = "/api/files/upload";
    static constexpr const char* downloadPath = "/api/files/download";

    // Files are kept in directory, which must exist and outlive this.
    FileTransfers(RecordStore& store, QString directory);

    // Registers the ticket queries on the store and the transfer routes on
    // the REST server (which must run on this thread).
    void install(test::TestHttpServer& rest);

    // The bytes of a document (seeding); replaces earlier ones. They reach
    // the folder only when first asked for: a back end seeds hundreds of
    // sample documents that most of its users never fetch, and every file
    // made costs more the busier the disk is.
    Status putBytes(int tenantId, qint64 documentId, const QByteArray& bytes);
    // Marks the record a finished upload stores (who changed it); runs under
    // the store's lock and must not call back into the store.
    using UploadStamp = std::function<void(int tenantId, document::ProtoDocument& record)>;
    void setUploadStamp(UploadStamp stamp) { m_uploadStamp = std::move(stamp); }

    // The file that holds a document's bytes; nothing when it has none.
    std::optional<QString> fileOf(int tenantId, qint64 documentId) const;

private:
    struct Ticket {
        int tenantId = 0;
        bool upload = false;
        qint64 documentId = 0; // 0: an upload of a new document
        std::string document;  // the ProtoDocument of an upload, encoded
    };

    StoreAnswer issueTicket(Records& records, const StoreCall& call, bool upload);
    test::HttpReply receiveUpload(const test::HttpRequest& request);
    test::HttpReply sendDownload(const test::HttpRequest& request);
    // Moves a finished file into place for a document; under the store's lock.
    bool adoptFile(int tenantId, qint64 documentId, const QString& file);
    // The file of a document, written from its seeded bytes on first use;
    // under m_mutex.
    std::optional<QString> fileLocked(int tenantId, qint64 documentId) const;

    RecordStore& m_store;
    const QString m_directory;
    UploadStamp m_uploadStamp;
    mutable std::mutex m_mutex; // tickets and files; taken after the store's lock
    std::map<std::string, Ticket> m_tickets;
    // Written on first use, also from a look that changes nothing else.
    mutable std::map<std::pair<int, qint64>, QString> m_files;
    mutable std::map<std::pair<int, qint64>, QByteArray> m_seeds;
    mutable quint64 m_fileCounter = 0;
};

} // namespace orv::devserver
