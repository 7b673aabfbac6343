// The share dialog of a root folder: loading the share options of 30 and
// of 300 tenants over the loopback gateway, then one change applied and
// confirmed. The list is mapped once and a change replaces one entry, so
// the 300-tenant case should cost at most about ten times the 30-tenant
// one (ratio at most 10). The sizes take turns over seven rounds after one
// untimed round, the back end offering the tenants of the turn, each
// figure the median of its side.
// Timed on the wall clock: a user waits for this work, the event loop's
// turns, the disk and other threads included.

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "core/scope/app_scope.h"
#include "document.pb.h"
#include "modules/document/services/folder_operations/folder_actions.h"
#include "modules/document/state/document_providers.h"
#include "support/bench_support.h"
#include "support/document_back_end.h"
#include "support/interleaved.h"
#include "wire/any_codec.h"

using namespace orv;
using bench::waitFor;

namespace {

constexpr int kTenant = 1;
constexpr int kRootFolder = 1;
constexpr int kRounds = 7;

// The back end offers the root folder to tenants 1001 and up.
void offerTenants(devserver::RecordStore& store, int count) {
    store.onQueryStream(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS,
                        [count](devserver::Records&, const devserver::StoreCall& call) {
                            std::vector<communicator::ProtoQuery> items;
                            for (int i = 0; i < count; ++i) {
                                document::ProtoTenantDocumentFolderShareOption option;
                                option.set_customer_id(1);
                                option.set_customer_name("Kirchgemeinde");
                                option.set_tenant_id(1001 + i);
                                option.set_tenant_name("Pfarrei " + std::to_string(i + 1));
                                option.set_shared(i % 3 == 0);
                                option.set_root_document_folder_id(int(call.query->get_id()));
                                communicator::ProtoQuery& item = items.emplace_back();
                                *item.mutable_data() = wire::pack(option);
                            }
                            return devserver::StoreAnswer{test::Reply::stream(std::move(items)), {}};
                        });
}

// The share options loaded and one change confirmed, in milliseconds (each
// step noted beside).
bench::Figure loadAndChange(AppScope& scope, devserver::RecordStore& store, int tenants,
                            bench::Interleaved& sides) {
    offerTenants(store, tenants);
    const RootFolderKey key{kRootFolder, kTenant};
    QObject context;
    scope.invalidate(tenantSharesByRootFolderProvider, key);
    const auto start = bench::Clock::now();
    TenantSharesByRootFolder& list = scope.read(tenantSharesByRootFolderProvider, key);
    if (!waitFor([&] { return !list.state().isLoading(); }) || !list.state().hasValue() ||
        list.state().value().size() != tenants) {
        std::fprintf(stderr, "the share options did not load\n");
        return {};
    }
    const double load = bench::millisSince(start);

    const int target = 1001 + tenants / 2;
    const bool shared = !list.optionOf(target)->shared;
    std::optional<bool> answer;
    const auto changeStart = bench::Clock::now();
    scope.read(folderActionsProvider).setTenantShare(key, shared, target, &context, [&](bool confirmed) {
        answer = confirmed;
    });
    if (!waitFor([&] { return answer.has_value(); }) || !*answer || list.optionOf(target)->shared != shared) {
        std::fprintf(stderr, "the change was not confirmed\n");
        return {};
    }
    const double change = bench::millisSince(changeStart);
    sides.note("load_" + std::to_string(tenants) + "_tenants_ms", load);
    sides.note("change_" + std::to_string(tenants) + "_tenants_ms", change);
    return load + change;
}

int run() {
    QTemporaryDir dir;
    bench::DocumentBackEnd backEnd(dir.filePath(QStringLiteral("storage")));
    if (!backEnd.start())
        return 1;
    // The server keeps what it is asked for.
    backEnd.store.onCommand(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION,
                            [](devserver::Records&, const devserver::StoreCall& call) {
                                document::ProtoSetTenantDocumentFolderShareRequest request;
                                wire::unpackInto(call.command->data(), request);
                                document::ProtoTenantDocumentFolderShareOption option;
                                option.set_tenant_id(request.target_tenant_id());
                                option.set_tenant_name("Pfarrei");
                                option.set_shared(request.shared());
                                communicator::ProtoCommand answer;
                                *answer.mutable_data() = wire::pack(option);
                                return devserver::StoreAnswer{test::Reply::answer(answer), {}};
                            });
    AppScope scope;
    scope.overrideWith(documentRepositoryProvider, [&](AppScope&) {
        return std::make_unique<DocumentRepository>(backEnd.client->gateway, backEnd.http, backEnd.config);
    });

    bench::Interleaved sides;
    sides
        .side("load_and_change_30_tenants_ms", [&] { return loadAndChange(scope, backEnd.store, 30, sides); })
        .side("load_and_change_300_tenants_ms",
              [&] { return loadAndChange(scope, backEnd.store, 300, sides); });
    sides.run(kRounds);
    bench::Report report;
    for (const char* name :
         {"load_30_tenants_ms", "change_30_tenants_ms", "load_300_tenants_ms", "change_300_tenants_ms"})
        report.figure(name, sides.median(name), 2);
    return report.ratioAtMost(10, sides, "load_and_change_300_tenants_ms", "load_and_change_30_tenants_ms",
                              2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return run();
}
