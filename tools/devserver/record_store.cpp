/*
 * Answers gateway data calls from in-memory records, using one handler per action number. A call's
 * envelope and method path decide its kind, its tenant comes from the header or meta, and the
 * handler registered for the action then reads or changes the records. Handler, records and push
 * sink all run under one mutex, so a change and its pushes finish before the next call starts.
 * That mutex is not recursive: a handler works only on the records passed to it and returns its
 * pushes instead of sending them. Serving a gateway adds a separately locked link that the store
 * clears on destruction.
 */
#include "devserver/record_store.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "core/live/global_event_dispatcher.h"
#include "modules/document/document_event_dispatcher.h"
#include "modules/event/events_event_dispatcher.h"
#include "modules/worktime/worktime_data_dispatcher.h"
#include "wire/any_codec.h"

namespace orv::devserver {

namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;
using google::protobuf::FieldDescriptor;

// Gives all() something to refer to when a tenant has no bucket of a kind, since it returns a
// reference and must not create the bucket.
const RecordMap kNoRecords;

// Falls back to the bare number because a handler can be registered under a number the enum does
// not name.
std::string actionText(int action) {
    return communicator::ProtoAction_IsValid(action)
               ? communicator::ProtoAction_Name(communicator::ProtoAction(action))
               : std::to_string(action);
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first because the sizes are unsigned: a 5-character text less a
    // 12-character suffix would wrap round to a huge offset.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The "unique_name" claim of the bearer token; the devserver issued the
// token itself, so the signature is not checked again here.
// The claims of the call's access token; empty when it carries none.
QJsonObject claimsOf(const test::RecordedRequest& request) {
    const std::string authorization = request.header("authorization").value_or("");
    // Drops the 7 characters of "Bearer " and splits the token into header, payload and signature.
    // A missing or shorter header leaves fewer than three parts and so yields no claims.
    const QList<QByteArray> parts = QByteArray::fromStdString(authorization).mid(7).split('.');
    if (parts.size() != 3)
        return {};
    const QByteArray payload = QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding);
    // A payload that is not a JSON object gives an empty object, so the claims read from it later
    // fall back to an empty name and user id 0.
    return QJsonDocument::fromJson(payload).object();
}

// Looks up the id field for both recordId() and setRecordId(), so they agree on what counts as
// one. Repeated fields are refused because the singular reflection getters and setters must not be
// used on them. The C++ type is compared rather than the wire type, so sint32 or sfixed64 fields
// qualify too.
const FieldDescriptor* idFieldOf(const google::protobuf::Message& record, const std::string& name) {
    const FieldDescriptor* field = record.GetDescriptor()->FindFieldByName(name);
    if (!field || field->is_repeated())
        return nullptr;
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_INT32 &&
        field->cpp_type() != FieldDescriptor::CPPTYPE_INT64)
        return nullptr;
    return field;
}

communicator::ProtoCommand commandAnswer(const StoreCall& call, const google::protobuf::Any& record) {
    ProtoCommand answer;
    answer.set_action(call.command->action());
    answer.set_operation(call.command->operation());
    *answer.mutable_data() = record;
    return answer;
}

} // namespace

// ---- Records ----

qint64 Records::allocateId(int tenantId, const std::string& kind) {
    // Creates the bucket on first use, so the first id of a kind is 1.
    return ++m_buckets[{tenantId, kind}].lastId;
}

void Records::put(int tenantId, const std::string& kind, qint64 id, google::protobuf::Any record) {
    Bucket& bucket = m_buckets[{tenantId, kind}];
    // With lastId at 3, storing id 10 raises it to 10 and the next allocation gives 11; storing id
    // 2 leaves it at 3. Without this, an allocated id could later overwrite a seeded record.
    bucket.lastId = std::max(bucket.lastId, id);
    bucket.records[id] = std::move(record);
}

// The pointer leads into the map: it stays valid while other records come and go, but not once
// this record is removed, and a put() under the same id changes what it points to.
const google::protobuf::Any* Records::find(int tenantId, const std::string& kind, qint64 id) const {
    const auto bucket = m_buckets.find({tenantId, kind});
    if (bucket == m_buckets.end())
        return nullptr;
    const auto it = bucket->second.records.find(id);
    return it == bucket->second.records.end() ? nullptr : &it->second;
}

bool Records::remove(int tenantId, const std::string& kind, qint64 id) {
    const auto bucket = m_buckets.find({tenantId, kind});
    // Erases the record but keeps the bucket, because its lastId is what prevents the id from
    // being handed out again.
    return bucket != m_buckets.end() && bucket->second.records.erase(id) > 0;
}

const RecordMap& Records::all(int tenantId, const std::string& kind) const {
    const auto bucket = m_buckets.find({tenantId, kind});
    return bucket == m_buckets.end() ? kNoRecords : bucket->second.records;
}

qint64 Records::insert(int tenantId, const std::string& kind, google::protobuf::Message& record,
                       const std::string& idField) {
    // A message without a usable id field is treated like one with id 0: it is stored under a
    // fresh id, but the message itself cannot carry it.
    qint64 id = recordId(record, idField).value_or(0);
    if (id == 0) {
        id = allocateId(tenantId, kind);
        setRecordId(record, id, idField);
    }
    // Packed only after the id is written, so the stored copy contains its own key.
    put(tenantId, kind, id, wire::pack(record));
    return id;
}

std::map<std::string, std::size_t> Records::countsByKind() const {
    std::map<std::string, std::size_t> counts;
    for (const auto& [key, bucket] : m_buckets)
        counts[key.second] += bucket.records.size();
    return counts;
}

// An id field that was never set reads as 0, which differs from nullopt: nullopt means the message
// type has no such field.
std::optional<qint64> recordId(const google::protobuf::Message& record, const std::string& idField) {
    const FieldDescriptor* field = idFieldOf(record, idField);
    if (!field)
        return std::nullopt;
    const google::protobuf::Reflection* reflection = record.GetReflection();
    return field->cpp_type() == FieldDescriptor::CPPTYPE_INT32 ? qint64(reflection->GetInt32(record, field))
                                                               : qint64(reflection->GetInt64(record, field));
}

bool setRecordId(google::protobuf::Message& record, qint64 id, const std::string& idField) {
    const FieldDescriptor* field = idFieldOf(record, idField);
    if (!field)
        return false;
    const google::protobuf::Reflection* reflection = record.GetReflection();
    if (field->cpp_type() == FieldDescriptor::CPPTYPE_INT32)
        reflection->SetInt32(&record, field, qint32(id));
    else
        reflection->SetInt64(&record, field, id);
    return true;
}

int tenantOfCall(const test::RecordedRequest& request) {
    if (const std::optional<std::string> header = request.header("tenant-id")) {
        try {
            return std::stoi(*header);
        } catch (const std::exception&) {
            // A header that is present but not a number, such as "abc", or out of int range gives
            // tenant 0; the envelope's meta is not consulted then.
            return 0;
        }
    }
    if (request.query && request.query->has_meta())
        return request.query->meta().tenant_id();
    if (request.command && request.command->has_meta())
        return request.command->meta().tenant_id();
    return 0;
}

// ---- StoreAnswer ----

StoreAnswer StoreAnswer::error(communicator::ProtoErrorCode code, std::string message) {
    // The push list stays empty, so a failed call announces nothing.
    return {test::Reply::errorEnvelope(code, std::move(message)), {}};
}

// ---- RecordStore ----

void RecordStore::add(int action, Kind kind, Handler handler) {
    std::lock_guard lock(m_mutex);
    // An action has one entry whatever its kind, so a later registration replaces an earlier one,
    // even if that was for another kind.
    m_handlers[action] = Registered{kind, std::move(handler)};
}

void RecordStore::onQuery(int action, Handler handler) {
    add(action, Kind::Query, std::move(handler));
}

void RecordStore::onQueryStream(int action, Handler handler) {
    add(action, Kind::QueryStream, std::move(handler));
}

void RecordStore::onCommand(int action, Handler handler) {
    add(action, Kind::Command, std::move(handler));
}

RecordStore::Handler RecordStore::handlerOf(int action) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_handlers.find(action);
    // Returns a copy, so the caller can keep and run it after the entry in the map is replaced.
    return found == m_handlers.end() ? Handler() : found->second.handler;
}

void RecordStore::setPushSink(PushSink sink) {
    std::lock_guard lock(m_mutex);
    m_pushSink = std::move(sink);
}

void RecordStore::push(const std::vector<communicator::ProtoCommand>& pushes) {
    std::lock_guard lock(m_mutex);
    if (m_pushSink) {
        for (const ProtoCommand& p : pushes)
            m_pushSink(p);
    }
}

std::optional<test::Reply> RecordStore::answer(const test::RecordedRequest& request) {
    if (request.logBatch)
        return std::nullopt;
    Kind kind = Kind::Command;
    // Plain and streamed queries arrive in the same envelope type; only the end of the method path
    // tells them apart.
    if (request.query)
        kind = endsWith(request.method, "/QueryStream") ? Kind::QueryStream : Kind::Query;
    else if (!request.command)
        return test::Reply::failure(grpc::StatusCode::INVALID_ARGUMENT, "no envelope");

    const QJsonObject claims = claimsOf(request);
    // The query and command pointers lead into the request, so a handler may use them during the
    // call but must not keep them.
    const StoreCall call{tenantOfCall(request),
                         request.action(),
                         request.query ? &*request.query : nullptr,
                         request.command ? &*request.command : nullptr,
                         claims.value("unique_name").toString().toStdString(),
                         claims.value("nameid").toString().toInt()};
    std::lock_guard lock(m_mutex);
    const auto it = m_handlers.find(call.action);
    if (it == m_handlers.end()) {
        // Two different errors: a number outside the enum is an invalid call, while a known action
        // without a handler is reported as unavailable.
        if (!communicator::ProtoAction_IsValid(call.action))
            return StoreAnswer::error(communicator::VALIDATION_FAILED,
                                      "unknown action " + std::to_string(call.action))
                .reply;
        return StoreAnswer::error(communicator::SYSTEM_UNAVAILABLE,
                                  "the devserver does not serve " + actionText(call.action))
            .reply;
    }
    // Handlers rely on this check: after it, a query handler has a non-null query and a command
    // handler a non-null command, which the ready-made ones dereference without testing.
    if (it->second.kind != kind)
        return StoreAnswer::error(communicator::VALIDATION_FAILED,
                                  actionText(call.action) + " is not a call of this kind")
            .reply;
    // The handler runs with the mutex held, so calling withRecords(), push() or handlerOf() from
    // inside it would deadlock.
    StoreAnswer answer = it->second.handler(m_records, call);
    if (m_pushSink) {
        for (const ProtoCommand& p : answer.pushes)
            m_pushSink(p);
    }
    // The move is explicit because a member of a local variable is not moved from automatically on
    // return.
    return std::move(answer.reply);
}

RecordStore::~RecordStore() {
    for (const std::shared_ptr<ServeLink>& link : m_links) {
        // Waits for a call in progress on this link. Once the pointer is cleared, later calls
        // through the gateway see null and get no answer.
        std::lock_guard lock(link->mutex);
        link->store = nullptr;
    }
}

void RecordStore::serve(test::TestGateway& gateway) {
    auto link = std::make_shared<ServeLink>();
    link->store = this;
    m_links.push_back(link);
    // The responder captures the shared link, not the store, so the link outlives the store for as
    // long as the gateway keeps the responder. The link's mutex is held for the whole answer,
    // which is what makes the destructor wait.
    gateway.setResponder([link](const test::RecordedRequest& request) -> std::optional<test::Reply> {
        std::lock_guard lock(link->mutex);
        if (!link->store)
            return std::nullopt;
        return link->store->answer(request);
    });
    // The gateway is captured by reference, so it must be alive whenever the store pushes. There
    // is a single sink: after serving a second gateway, pushes go to that one only.
    setPushSink([&gateway](const ProtoCommand& command) { gateway.pushLive(command); });
}

bool RecordStore::isPushed(int action) {
    // The ranges the client's modules register for pushed changes.
    for (const ActionRange& pushed : {DocumentEventDispatcher::kActions, EventsEventDispatcher::kActions,
                                      WorktimeDataDispatcher::kActions}) {
        if (pushed.contains(action))
            return true;
    }
    return false;
}

ProtoCommand RecordStore::pushOf(int action, communicator::ProtoOperation operation, int tenantId,
                                 const google::protobuf::Any& record) {
    ProtoCommand push;
    push.set_action(communicator::ProtoAction(action));
    push.set_operation(operation);
    *push.mutable_data() = record;
    push.mutable_meta()->set_tenant_id(tenantId);
    return push;
}

RecordStore::Handler RecordStore::listOf(std::string kind) {
    return [kind = std::move(kind)](Records& records, const StoreCall& call) {
        std::vector<ProtoQuery> items;
        // Goes through the records in ascending id order; a tenant without any gets a stream with
        // no items.
        for (const auto& [id, record] : records.all(call.tenantId, kind)) {
            ProtoQuery& item = items.emplace_back();
            item.set_action(call.query->action());
            *item.mutable_data() = record;
        }
        return StoreAnswer{test::Reply::stream(std::move(items)), {}};
    };
}

RecordStore::Handler RecordStore::recordById(std::string kind, const google::protobuf::Message& prototype) {
    // The prototype is captured by reference and must outlive the handler, as a generated
    // default_instance() does. It only supplies the type name for the error text.
    return [kind = std::move(kind), &prototype](Records& records, const StoreCall& call) {
        const google::protobuf::Any* record = records.find(call.tenantId, kind, call.query->get_id());
        if (!record)
            return StoreAnswer::error(communicator::DATA_NOT_FOUND, prototype.GetDescriptor()->name() + " " +
                                                                        std::to_string(call.query->get_id()) +
                                                                        " does not exist");
        ProtoQuery answer;
        answer.set_action(call.query->action());
        *answer.mutable_data() = *record;
        return StoreAnswer{test::Reply::answer(std::move(answer)), {}};
    };
}

RecordStore::Handler RecordStore::recordCommand(std::string kind, const google::protobuf::Message& prototype,
                                                std::string idField) {
    return [kind = std::move(kind), &prototype, idField = std::move(idField)](Records& records,
                                                                              const StoreCall& call) {
        // A fresh message per call, as the prototype is shared and only its type is wanted.
        const std::unique_ptr<google::protobuf::Message> record(prototype.New());
        if (const std::optional<std::string> failure = wire::unpackInto(call.command->data(), *record))
            return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
        if (!recordId(*record, idField))
            return StoreAnswer::error(communicator::SYSTEM_INTERNAL_ERROR,
                                      record->GetDescriptor()->name() + " has no id to keep it by");
        const qint64 id = *recordId(*record, idField);
        const communicator::ProtoOperation operation = call.command->operation();
        switch (operation) {
        case communicator::CRUD_ADD:
        case communicator::CRUD_COPY:
            // Any id the client sent is replaced. With lastId at 7, an add carrying id 3 is stored
            // as 8, so adding or copying never overwrites an existing record.
            setRecordId(*record, records.allocateId(call.tenantId, kind), idField);
            break;
        case communicator::CRUD_UPDATE:
        case communicator::CRUD_DELETE:
            // Checked before anything is written, so an update cannot create a record and a failed
            // command leaves the records unchanged.
            if (!records.find(call.tenantId, kind, id))
                return StoreAnswer::error(communicator::DATA_NOT_FOUND, record->GetDescriptor()->name() +
                                                                            " " + std::to_string(id) +
                                                                            " does not exist");
            break;
        default:
            return StoreAnswer::error(communicator::VALIDATION_FAILED, "a command needs an operation");
        }
        // Packed after the switch so that it includes a newly allocated id. For a delete it holds
        // the payload as the client sent it, which the answer and the push then carry.
        const google::protobuf::Any stored = wire::pack(*record);
        if (operation == communicator::CRUD_DELETE)
            records.remove(call.tenantId, kind, id);
        else
            records.put(call.tenantId, kind, *recordId(*record, idField), stored);

        StoreAnswer answer{test::Reply::answer(commandAnswer(call, stored)), {}};
        // Only queued here; answer() sends it once this handler has returned and the change is in
        // place.
        if (isPushed(call.action))
            answer.pushes.push_back(pushOf(call.action, operation, call.tenantId, stored));
        return answer;
    };
}

} // namespace orv::devserver
