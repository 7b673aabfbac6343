/*
 * Backs event tests with a record store that they fill through small insert helpers. The gateway's
 * handler passes each request to answer(), which first consults the sets of marked actions and
 * then lets the store build the reply. Marks are kept per action, not per tenant, and a mutex
 * guards them so that a test can change them while requests are being answered. queriesOf() counts
 * afterwards what reached the gateway.
 */
#pragma once

// The events module's four list queries answered from a devserver record
// store over the loopback test gateway; an action named as failing answers
// an error envelope instead, one named as out of reach fails the call as
// a server that cannot be reached, and one named as held keeps its next
// answer (made when the query arrives) until the test releases it.

#include <mutex>
#include <set>

#include <QDateTime>

#include "communicator.pb.h"
#include "core/time/app_time.h"
#include "devserver/record_store.h"
#include "event.pb.h"
#include "support/test_gateway.h"

namespace orv::test {

struct EventsBackEnd {
    devserver::RecordStore store;

    EventsBackEnd() {
        using devserver::RecordStore;
        // The kind given to listOf has to match the one the insert helpers below use, or the
        // records would not be listed.
        store.onQueryStream(communicator::EVT_QUERY_STREAM_ADDRESSES, RecordStore::listOf("address"));
        store.onQueryStream(communicator::EVT_QUERY_STREAM_ROOMS, RecordStore::listOf("room"));
        store.onQueryStream(communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS,
                            RecordStore::listOf("room_overlay"));
        store.onQueryStream(communicator::EVT_QUERY_STREAM_APPOINTMENTS, RecordStore::listOf("appointment"));
    }

    void setFailing(int action, bool failing) { mark(m_failing, action, failing); }
    void setUnreachable(int action, bool unreachable) { mark(m_unreachable, action, unreachable); }

    // Good for one answer. Calling it twice before a query arrives still holds one, because the
    // set keeps an action once.
    void holdNext(int action) {
        std::lock_guard lock(m_mutex);
        m_hold.insert(action);
    }

    std::optional<Reply> answer(const RecordedRequest& request) {
        bool hold = false;
        {
            std::lock_guard lock(m_mutex);
            // Failing wins over unreachable when both are set. Either returns before the hold is
            // looked at, so a pending hold stays for the first query that gets through.
            if (m_failing.count(request.action()))
                return Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "kaputt");
            if (m_unreachable.count(request.action()))
                return Reply::failure(grpc::StatusCode::UNAVAILABLE, "failed to connect to all addresses");
            // Tests and clears the hold in one step under the lock, so two queries cannot both
            // take it.
            hold = m_hold.erase(request.action()) > 0;
        }
        // Runs after the lock is released; the mutex covers the marks alone. An empty result is
        // passed on as it is, and a hold taken above is then used up.
        std::optional<Reply> reply = store.answer(request);
        if (reply && hold)
            reply->held();
        return reply;
    }

    int address(int tenantId, const std::string& name) {
        event::ProtoAddress a;
        a.set_tenant_id(tenantId);
        a.set_name(name);
        return insert(tenantId, "address", a);
    }
    int room(int tenantId, int adrId, const std::string& name) {
        event::ProtoRoom r;
        r.set_tenant_id(tenantId);
        r.set_adr_id(adrId);
        r.set_name(name);
        r.set_request_color("#FF9900");
        r.set_reservation_color("#3366FF");
        return insert(tenantId, "room", r);
    }
    int appointment(int tenantId, int roomId, const std::string& name, const QDateTime& start,
                    int minutes = 60) {
        event::ProtoAppointment a;
        a.set_tenant_id(tenantId);
        a.set_room_id(roomId);
        a.set_name(name);
        a.set_start_time(AppTime::toProtoMillis(start));
        // The end follows from the length: 90 minutes add 5400 seconds to the start.
        a.set_end_time(AppTime::toProtoMillis(start.addSecs(60 * minutes)));
        a.set_user_id(1001);
        return insert(tenantId, "appointment", a);
    }
    // Makes an overlay with a single room; the tenant is set on the item as well as on the
    // overlay.
    int overlay(int tenantId, const std::string& name, int roomId) {
        event::ProtoRoomOverlay o;
        o.set_tenant_id(tenantId);
        o.set_name(name);
        event::ProtoRoomOverlayItem* item = o.add_items();
        item->set_tenant_id(tenantId);
        item->set_room_id(roomId);
        return insert(tenantId, "room_overlay", o);
    }

private:
    // Marks are not counted: setting one twice still needs only one clearing, and clearing an
    // absent one does nothing.
    void mark(std::set<int>& actions, int action, bool on) {
        std::lock_guard lock(m_mutex);
        if (on)
            actions.insert(action);
        else
            actions.erase(action);
    }

    // The helpers above return this value, the result of the store's insert narrowed to int.
    int insert(int tenantId, const std::string& kind, google::protobuf::Message& record) {
        return int(store.withRecords(
            [&](devserver::Records& records) { return records.insert(tenantId, kind, record); }));
    }

    std::mutex m_mutex;
    std::set<int> m_failing;
    std::set<int> m_unreachable;
    std::set<int> m_hold;
};

// The calls of one action for one tenant the gateway received.
inline int queriesOf(const TestGateway& gateway, int action, int tenantId) {
    int n = 0;
    // The header holds text, so the tenant number is turned into text before comparing.
    for (const RecordedRequest& r : gateway.requests())
        if (r.action() == action && r.header("tenant-id") == std::to_string(tenantId))
            ++n;
    return n;
}

} // namespace orv::test
