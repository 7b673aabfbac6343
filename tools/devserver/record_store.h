#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>

#include "communicator.pb.h"
#include "support/test_gateway.h"

namespace orv::devserver {

// The records of one tenant and kind, by id (ascending).
using RecordMap = std::map<qint64, google::protobuf::Any>;

// The records the devserver keeps, per tenant and kind ("document",
// "appointment", …), each as its wire message packed in an Any. Ids are
// the store's: unique per tenant and kind and only ever growing, also past
// ids that were deleted. Not guarded itself: reached only through
// RecordStore, under its lock.
class Records {
public:
    // The next id of a kind; never handed out twice.
    qint64 allocateId(int tenantId, const std::string& kind);
    // Stores a record under its id (a seeded id moves the allocation past it).
    void put(int tenantId, const std::string& kind, qint64 id, google::protobuf::Any record);
    const google::protobuf::Any* find(int tenantId, const std::string& kind, qint64 id) const;
    bool remove(int tenantId, const std::string& kind, qint64 id);
    const RecordMap& all(int tenantId, const std::string& kind) const;

    // Stores a message under its id field ("id" unless named), allocating
    // one when the field is absent or 0 and writing it into the message;
    // the id.
    qint64 insert(int tenantId, const std::string& kind, google::protobuf::Message& record,
                  const std::string& idField = "id");
    // Unpacks a record; nothing when absent or of another type.
    template <class M> std::optional<M> get(int tenantId, const std::string& kind, qint64 id) const {
        const google::protobuf::Any* any = find(tenantId, kind, id);
        M message;
        if (!any || !any->UnpackTo(&message))
            return std::nullopt;
        return message;
    }

    // Record count per kind over all tenants, for the start-up summary.
    std::map<std::string, std::size_t> countsByKind() const;

private:
    struct Bucket {
        RecordMap records;
        qint64 lastId = 0;
    };
    std::map<std::pair<int, std::string>, Bucket> m_buckets;
};

// The id field of a record (int32 or int64), "id" unless named; nothing
// when it has none.
std::optional<qint64> recordId(const google::protobuf::Message& record, const std::string& idField = "id");
bool setRecordId(google::protobuf::Message& record, qint64 id, const std::string& idField = "id");

// The tenant a data call is for: its "tenant-id" header, else the
// envelope's meta; 0 when neither names one.
int tenantOfCall(const test::RecordedRequest& request);

// One data call as a handler sees it.
struct StoreCall {
    // From the call's "tenant-id" header, else the envelope's meta; 0 when
    // neither names one.
    int tenantId = 0;
    int action = 0;
    const communicator::ProtoQuery* query = nullptr;     // queries and streamed queries
    const communicator::ProtoCommand* command = nullptr; // commands
    // The signed-in user's name from the call's access token; empty when
    // the call carries none.
    std::string user = {};
    // Its user id (the token's "nameid"); 0 when the call carries none.
    int userId = 0;
};

// A handler's answer, and the pushes its change causes.
struct StoreAnswer {
    test::Reply reply;
    // Sent to every open live stream once the change is stored.
    std::vector<communicator::ProtoCommand> pushes;

    static StoreAnswer error(communicator::ProtoErrorCode code, std::string message);
};

// The devserver's back end: the records, and the handlers that answer the
// gateway's data calls from them by action number. Each module registers
// its query, streamed-query and command handlers and seeds its records
// (tools/devserver/sample/). Thread-safe: gRPC threads call answer(), the
// REST server and the seeding reach the records through withRecords(); one
// lock serialises them all, handlers included.
class RecordStore {
public:
    using Handler = std::function<StoreAnswer(Records&, const StoreCall&)>;
    using PushSink = std::function<void(const communicator::ProtoCommand&)>;

    void onQuery(int action, Handler handler);
    void onQueryStream(int action, Handler handler);
    void onCommand(int action, Handler handler);
    // The handler an action has now (empty without one), for one that
    // stands in for it at times and hands the rest on.
    Handler handlerOf(int action) const;

    // Where pushes go. Runs under the store's lock, so pushes leave in the
    // order the changes were stored; it must not call back into the store.
    void setPushSink(PushSink sink);

    // The answer to a gateway call; nothing for a log upload (the gateway's
    // own acknowledgement). A number without a handler, a call of the wrong
    // kind for its number or a payload of the wrong type gets an error
    // envelope and changes nothing.
    std::optional<test::Reply> answer(const test::RecordedRequest& request);

    // Lets a test gateway answer every data call from this store and push
    // its changes to the gateway's live calls. A store that goes first
    // waits for the call it is answering; the gateway's later calls get no
    // answer from it.
    void serve(test::TestGateway& gateway);

    RecordStore() = default;
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Runs f with the records under the store's lock.
    template <class F> auto withRecords(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_records);
    }
    // Sends pushes as a command handler's would be (under the lock).
    void push(const std::vector<communicator::ProtoCommand>& pushes);

    // Ready-made handlers for records that are messages with an "id" field.
    // Every record of a kind in the caller's tenant, one envelope each.
    static Handler listOf(std::string kind);
    // The record whose id the query names in getId.
    static Handler recordById(std::string kind, const google::protobuf::Message& prototype);
    // Add (also copy), update or delete of one record; the payload must be
    // of the prototype's type and keeps its id in idField. The answer
    // carries the stored record; the push goes out when the live stream
    // routes the action.
    static Handler recordCommand(std::string kind, const google::protobuf::Message& prototype,
                                 std::string idField = "id");

    // The push that announces a stored change to the tenant's clients.
    static communicator::ProtoCommand pushOf(int action, communicator::ProtoOperation operation, int tenantId,
                                             const google::protobuf::Any& record);
    // Whether clients route pushes of this action to a module.
    static bool isPushed(int action);

private:
    enum class Kind { Query, QueryStream, Command };
    struct Registered {
        Kind kind;
        Handler handler;
    };
    void add(int action, Kind kind, Handler handler);

    // What a serving gateway's responder reaches the store through, so a
    // store destroyed before the gateway is never called.
    struct ServeLink {
        std::mutex mutex;
        RecordStore* store = nullptr;
    };
    std::vector<std::shared_ptr<ServeLink>> m_links;

    mutable std::mutex m_mutex;
    Records m_records;
    std::map<int, Registered> m_handlers;
    PushSink m_pushSink;
};

} // namespace orv::devserver
