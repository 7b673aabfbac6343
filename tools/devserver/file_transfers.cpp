/*
 * Trades random tickets for document bytes. A store query makes a ticket, and a later PUT or GET
 * hands it in to store or fetch the file. A document's bytes are in one place at a time: as a path
 * in m_files or, until first asked for, in memory in m_seeds. Tickets and both maps are guarded by
 * m_mutex. Where the store's lock is needed too, it is taken first, so receiveUpload lets go of
 * m_mutex before it enters the store.
 */
#include "devserver/file_transfers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

#include "document.pb.h"
#include "support/test_http_server.h"
#include "wire/any_codec.h"

namespace orv::devserver {

namespace {

using communicator::ProtoQuery;
using test::HttpReply;
using test::HttpRequest;

// Four 32-bit words from the system's random source make 128 bits, written as 32 hex digits. The
// id is the key to the file, so it must not be predictable.
std::string newTicketId() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex().toStdString();
}

// Without a ticket parameter this is an empty string, which matches no ticket, as issued ids have
// 32 characters.
std::string ticketOf(const HttpRequest& request) {
    return QUrlQuery(request.query).queryItemValue(QStringLiteral("ticket")).toStdString();
}

// Uploads and downloads name their track and release, as the real REST
// server routes by them: in headers, or in the query of a handed-on link.
bool isRouted(const HttpRequest& request) {
    // The two pairs do not mix: a track header with a releaseId in the query is not routed.
    // Headers must have a value, while in the query the names alone are enough.
    const QUrlQuery query(request.query);
    return (!request.header("x-track").isEmpty() && !request.header("x-release-id").isEmpty()) ||
           (query.hasQueryItem(QStringLiteral("track")) && query.hasQueryItem(QStringLiteral("releaseId")));
}

} // namespace

FileTransfers::FileTransfers(RecordStore& store, QString directory)
    : m_store(store), m_directory(std::move(directory)) {}

// The handlers keep a pointer to this object, so it must live as long as the store and the server
// can call them.
void FileTransfers::install(test::TestHttpServer& rest) {
    m_store.onQuery(communicator::DOC_QUERY_UPLOAD_TICKET, [this](Records& records, const StoreCall& call) {
        return issueTicket(records, call, true);
    });
    for (int action : {communicator::DOC_QUERY_DOWNLOAD_TICKET, communicator::DOC_QUERY_PREVIEW_TICKET}) {
        m_store.onQuery(action, [this](Records& records, const StoreCall& call) {
            return issueTicket(records, call, false);
        });
    }
    // Bodies arrive in the folder the files are kept in, so adoptFile can take one over by
    // renaming it, without copying bytes.
    rest.setBodyDirectory(m_directory);
    rest.routeStreamed("PUT", QString::fromLatin1(uploadPath),
                       [this](const HttpRequest& request) { return receiveUpload(request); });
    rest.route("GET", QString::fromLatin1(downloadPath),
               [this](const HttpRequest& request) { return sendDownload(request); });
}

StoreAnswer FileTransfers::issueTicket(Records& records, const StoreCall& call, bool upload) {
    document::ProtoDocument document;
    if (wire::hasValue(call.query->data())) {
        if (const std::optional<std::string> failure = wire::unpackInto(call.query->data(), document))
            return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    }
    // Id 0 asks to upload a new document, so there is no record to look for yet.
    const qint64 documentId = call.query->get_id();
    if (upload && documentId != 0 && !records.find(call.tenantId, documentKind, documentId))
        return StoreAnswer::error(communicator::DATA_NOT_FOUND,
                                  "document " + std::to_string(documentId) + " does not exist");
    // This look already writes seeded bytes to disk, so a failed write is answered as a missing
    // file too. fileOf locks m_mutex itself and the mutex is not recursive, so the call must stay
    // outside the lock below.
    if (!upload && !fileOf(call.tenantId, documentId))
        return StoreAnswer::error(communicator::DATA_NOT_FOUND,
                                  "document " + std::to_string(documentId) + " has no file");

    const std::string id = newTicketId();
    {
        std::lock_guard lock(m_mutex);
        m_tickets[id] = Ticket{call.tenantId, upload, documentId, document.SerializeAsString()};
    }
    document::ProtoTransferTicket ticket;
    ticket.set_file_id(std::to_string(documentId));
    ticket.set_file_name(document.name());
    // A path without a host, such as /api/files/upload?ticket= and the 32 digits.
    ticket.set_endpoint(std::string(upload ? uploadPath : downloadPath) + "?ticket=" + id);
    ticket.set_method(upload ? "PUT" : "GET");
    ticket.set_tenant_id(call.tenantId);
    ProtoQuery answer;
    answer.set_action(call.query->action());
    *answer.mutable_data() = wire::pack(ticket);
    return {test::Reply::answer(std::move(answer)), {}};
}

HttpReply FileTransfers::receiveUpload(const HttpRequest& request) {
    if (!isRouted(request))
        return HttpReply::text(400, "X-Track and X-Release-Id are missing");
    Ticket ticket;
    {
        // An upload ticket serves one upload.
        std::lock_guard lock(m_mutex);
        // Found and erased under one lock, so of two PUTs with the same ticket only one goes on.
        // The ticket is spent even if a later step fails; a download ticket sent here is refused
        // and kept.
        const auto it = m_tickets.find(ticketOf(request));
        if (it == m_tickets.end() || !it->second.upload)
            return HttpReply::text(404, "no such upload ticket");
        ticket = it->second;
        m_tickets.erase(it);
    }
    document::ProtoDocument document;
    document.ParseFromString(ticket.document);
    // Runs as one step under the store's lock. The result is the document's id, 0 when the record
    // is gone, or -1 when the file could not be moved; the replies below depend on these values.
    const qint64 id = m_store.withRecords([&](Records& records) -> qint64 {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (ticket.documentId == 0) {
            document.set_id(int(records.allocateId(ticket.tenantId, documentKind)));
            document.set_created_date(now);
        } else if (const auto stored = records.get<document::ProtoDocument>(ticket.tenantId, documentKind,
                                                                            ticket.documentId)) {
            // A new version keeps the record and takes the new name.
            const document::ProtoDocument named = document;
            // Only name and ending are taken from the ticket's document; its other fields are
            // dropped in favour of the stored ones.
            document = *stored;
            if (named.has_name())
                document.set_name(named.name());
            if (named.has_ending())
                document.set_ending(named.ending());
        } else {
            return 0; // deleted since the ticket was issued
        }
        document.set_changed_date(now);
        if (m_uploadStamp)
            m_uploadStamp(ticket.tenantId, document);
        // The file moves before the record is put, so a failed move stores no record, and whoever
        // learns of the record can already fetch its bytes.
        if (!adoptFile(ticket.tenantId, document.id(), request.bodyFile))
            return -1;
        records.put(ticket.tenantId, documentKind, document.id(), wire::pack(document));
        return document.id();
    });
    if (id == 0)
        return HttpReply::text(404, "the document is gone");
    if (id < 0)
        return HttpReply::text(500, "cannot keep the file");
    return HttpReply::json(200, QJsonObject{{"fileId", QString::number(id)}});
}

HttpReply FileTransfers::sendDownload(const HttpRequest& request) {
    if (!isRouted(request))
        return HttpReply::text(400, "X-Track and X-Release-Id are missing");
    std::optional<QString> file;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_tickets.find(ticketOf(request));
        // The ticket is not erased, so a link can be fetched again. The file is looked up now, not
        // when the ticket was issued: an upload made in between is what gets served.
        if (it != m_tickets.end() && !it->second.upload)
            file = fileLocked(it->second.tenantId, it->second.documentId);
    }
    if (!file)
        return HttpReply::text(404, "no such download ticket");
    return HttpReply::file(*file);
}

bool FileTransfers::adoptFile(int tenantId, qint64 documentId, const QString& file) {
    std::lock_guard lock(m_mutex);
    // The counter is shared by all documents and makes each name new. If the first file made is
    // t1-d42-1, the next ends in -2 whatever its document. QFile::rename refuses an existing
    // target, so names must not repeat.
    const QString target =
        QDir(m_directory)
            .filePath(QStringLiteral("t%1-d%2-%3").arg(tenantId).arg(documentId).arg(++m_fileCounter));
    if (!QFile::rename(file, target))
        return false;
    m_seeds.erase({tenantId, documentId});
    // A document without a file gets an empty slot here. The earlier file is removed only after
    // the new one is in place, so a failed rename leaves the old bytes available.
    QString& slot = m_files[{tenantId, documentId}];
    if (!slot.isEmpty())
        QFile::remove(slot);
    slot = target;
    return true;
}

Status FileTransfers::putBytes(int tenantId, qint64 documentId, const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    // fileLocked looks in m_files first, so an entry left here would hide the new bytes.
    if (const auto stored = m_files.find({tenantId, documentId}); stored != m_files.end()) {
        QFile::remove(stored->second);
        m_files.erase(stored);
    }
    m_seeds[{tenantId, documentId}] = bytes;
    return Status::ok({});
}

std::optional<QString> FileTransfers::fileLocked(int tenantId, qint64 documentId) const {
    if (const auto stored = m_files.find({tenantId, documentId}); stored != m_files.end())
        return stored->second;
    const auto seed = m_seeds.find({tenantId, documentId});
    if (seed == m_seeds.end())
        return std::nullopt;
    const QString path =
        QDir(m_directory)
            .filePath(QStringLiteral("t%1-d%2-%3").arg(tenantId).arg(documentId).arg(++m_fileCounter));
    // Nobody sees the file before it is complete: its name is handed out
    // only from here, under the lock.
    QFile file(path);
    // QFile buffers what it writes, so a full disk may show only at the flush.
    if (!file.open(QIODevice::WriteOnly) || file.write(seed->second) != seed->second.size() ||
        !file.flush()) {
        qWarning("cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
        file.remove();
        // The seed is still there, so the next look tries again under a new name.
        return std::nullopt;
    }
    m_seeds.erase(seed);
    m_files[{tenantId, documentId}] = path;
    return path;
}

// For callers that do not hold m_mutex; sendDownload holds it already and calls fileLocked
// directly.
std::optional<QString> FileTransfers::fileOf(int tenantId, qint64 documentId) const {
    std::lock_guard lock(m_mutex);
    return fileLocked(tenantId, documentId);
}

} // namespace orv::devserver
