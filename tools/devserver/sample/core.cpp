#include "core.pb.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "tenant.pb.h"
#include "wire/any_codec.h"

namespace orv::devserver {

namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// The tenant list is the user's, not a tenant's: kept outside every tenant.
constexpr int kUserWide = 0;
constexpr const char* kTenantKind = "tenant";
constexpr const char* kTxtKind = "txt";
// One dashboard layout per tenant and user: the kind names the user.
constexpr qint64 kDashboardId = 1;

std::string dashboardKind(const StoreCall& call) {
    return "dashboard_config:" + call.user;
}

// The user's tenants, then an error envelope as the gateway sends one for a
// tenant it cannot describe: the client leaves it out and lists the rest.
// It comes last because the client reads nothing after an error envelope.
StoreAnswer tenants(Records& records, const StoreCall& call) {
    StoreAnswer answer =
        RecordStore::listOf(kTenantKind)(records, StoreCall{kUserWide, call.action, call.query, nullptr});
    ProtoQuery& broken = answer.reply.queries.emplace_back();
    broken.set_action(call.query->action());
    broken.mutable_error()->set_code(communicator::DATA_NOT_FOUND);
    broken.mutable_error()->set_message("Mandant ohne Stammdaten");
    return answer;
}

// Selection lists by kind: the query names the kind in txtArt.
StoreAnswer txtsByArt(Records& records, const StoreCall& call) {
    core::ProtoTxt wanted;
    if (wire::hasValue(call.query->data())) {
        if (const auto failure = wire::unpackInto(call.query->data(), wanted))
            return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    }
    std::vector<ProtoQuery> items;
    for (const auto& [id, record] : records.all(call.tenantId, kTxtKind)) {
        core::ProtoTxt txt;
        if (!record.UnpackTo(&txt) || (wanted.has_txt_art() && txt.txt_art() != wanted.txt_art()))
            continue;
        ProtoQuery& item = items.emplace_back();
        item.set_action(call.query->action());
        *item.mutable_data() = record;
    }
    return {test::Reply::stream(std::move(items)), {}};
}

StoreAnswer dashboardConfig(Records& records, const StoreCall& call) {
    ProtoQuery answer;
    answer.set_action(call.query->action());
    const google::protobuf::Any* stored = records.find(call.tenantId, dashboardKind(call), kDashboardId);
    *answer.mutable_data() = stored ? *stored : wire::pack(core::ProtoDashboardConfig());
    return {test::Reply::answer(std::move(answer)), {}};
}

StoreAnswer saveDashboardConfig(Records& records, const StoreCall& call) {
    core::ProtoDashboardConfig config;
    if (const auto failure = wire::unpackInto(call.command->data(), config))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    const google::protobuf::Any stored = wire::pack(config);
    records.put(call.tenantId, dashboardKind(call), kDashboardId, stored);
    ProtoCommand answer;
    answer.set_action(call.command->action());
    answer.set_operation(call.command->operation());
    *answer.mutable_data() = stored;
    return {test::Reply::answer(std::move(answer)), {}};
}

} // namespace

void installCoreSample(RecordStore& store, FileTransfers&, const SampleOptions&) {
    store.onQueryStream(communicator::PROF_QUERY_STREAM_TENANTS, &tenants);
    store.onQueryStream(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, &txtsByArt);
    store.onQueryStream(communicator::PROF_QUERY_STREAM_VIEW_FIELDS, RecordStore::listOf("view_field"));
    store.onQueryStream(communicator::PROF_QUERY_STREAM_FIELDS, RecordStore::listOf("field"));
    store.onQueryStream(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH,
                        RecordStore::listOf("fieldconfsearch"));
    store.onCommand(
        communicator::PROF_COMMAND_FIELDCONFSEARCH,
        RecordStore::recordCommand("fieldconfsearch", core::ProtoFieldConfSearch::default_instance()));
    store.onQuery(communicator::PROF_QUERY_DASHBOARD_CONFIG, &dashboardConfig);
    store.onCommand(communicator::PROF_COMMAND_DASHBOARD_CONFIG, &saveDashboardConfig);

    // The selection lists, fields and layouts come with the modules that
    // use them; the tenants are the sample user's.
    store.withRecords([](Records& records) {
        for (const SampleTenant& t : SampleData::tenants()) {
            tenant::ProtoTenant record;
            record.set_id(t.id);
            record.set_tenant_name(t.name.toStdString());
            records.insert(kUserWide, kTenantKind, record);
        }
    });
}

} // namespace orv::devserver
