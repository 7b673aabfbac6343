// Pushed rights changes of the documents: a burst of 2,000 pushed 152
// commands against one push, for a tenant of 5,000 folders, each timed from
// the first push until the tenant's drawer tree is built again from the
// reloaded list. The pushes of a burst arrive in one event-loop turn and
// must cost one reload, so the burst stays within 3 times the one push.
// A burst that costs more than one reload, or a push that costs none, fails
// the benchmark. Both sides take turns over seven rounds, each figure the
// median of its side, on the process's CPU clock: pushes arrive without a
// user waiting on them, the loads answer in the next turn and the loop runs
// them at once, so the work runs on the one thread throughout, and another
// program on the same cores would otherwise weigh on a few milliseconds'
// sample.

#include <QCoreApplication>
#include <QTimer>

#include "core/live/global_event_dispatcher.h"
#include "core/scope/app_scope.h"
#include "modules/document/document_event_dispatcher.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "support/bench_support.h"
#include "support/document_folder_list.h"
#include "support/interleaved.h"

using namespace orv;

namespace {

using orv::bench::millisSince;

constexpr int kTenant = 1;
constexpr int kFolders = 5000;
constexpr int kBurst = 2000;
constexpr int kRounds = 7;

struct Timed {
    double ms = 0;
    int reloads = 0;
};

// One scope whose folder list of the tenant answers in a later turn, as
// every load does, with the same 5,000 folders.
struct World {
    QList<DocumentFolder> folders =
        orv::bench::threeTenantFolderList(kFolders, 40, [](DocumentFolder& folder) {
            folder.tenantId = kTenant;
            folder.tenantName = QStringLiteral("Pfarrei 1");
        });
    AppScope scope;
    GlobalEventDispatcher* router = nullptr;
    DocumentTreeUi* tree = nullptr;
    FoldersByTenant* list = nullptr;

    World() {
        scope.overrideWith(foldersByTenantProvider, [this](AppScope&, const int& tenantId) {
            return std::make_unique<FoldersByTenant>(tenantId, [this](QObject* context, auto done) {
                QTimer::singleShot(
                    0, context, [this, done] { done(RepoResult<QList<DocumentFolder>>::success(folders)); });
            });
        });
        router = &scope.read(globalEventDispatcherProvider);
        router->registerDispatcher(DocumentEventDispatcher::kActions, [this]() -> ModuleEventDispatcher* {
            return &scope.read(documentEventDispatcherProvider);
        });
        tree = &scope.read(documentTreeUiProvider, kTenant);
        list = scope.existing(foldersByTenantProvider, kTenant);
        settle(list->runs());
    }

    void settle(int runs) {
        while (list->runs() < runs || list->state().isLoading() || tree->state().isLoading())
            QCoreApplication::processEvents();
        if (!tree->state().hasValue() ||
            !tree->tree()->treeController->getNode({kFolders, DocumentTreeNodeType::folder}))
            qFatal("the tree was not built");
    }

    Timed pushes(int count) {
        communicator::ProtoCommand command;
        command.set_action(communicator::DOC_COMMAND_FOLDER_USER_RIGHT);
        command.set_operation(communicator::CRUD_UPDATE);
        command.mutable_meta()->set_tenant_id(kTenant);
        const int before = list->runs();
        const bench::WorkClock::time_point started = bench::WorkClock::now();
        for (int i = 0; i < count; ++i)
            router->handleMessage(communicator::DOC_COMMAND_FOLDER_USER_RIGHT, command);
        settle(before + 1);
        const double ms = millisSince(started);
        // Anything a burst left for later turns counts too.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        settle(list->runs());
        return {ms, list->runs() - before};
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    World world;
    int fewestBurstReloads = kBurst;
    int mostBurstReloads = 0;
    int fewestOneReloads = kBurst;
    int mostOneReloads = 0;
    const auto timed = [&](int count, int& fewest, int& most) {
        const Timed t = world.pushes(count);
        fewest = std::min(fewest, t.reloads);
        most = std::max(most, t.reloads);
        return bench::Figure(t.ms);
    };
    bench::Interleaved sides;
    sides.side("one_push_ms", [&] { return timed(1, fewestOneReloads, mostOneReloads); })
        .side("burst_" + std::to_string(kBurst) + "_ms",
              [&] { return timed(kBurst, fewestBurstReloads, mostBurstReloads); });
    sides.run(kRounds);
    bench::Report report;
    report.count("folders", kFolders);
    report.count("burst_reloads", mostBurstReloads);
    report.require(fewestBurstReloads == 1 && mostBurstReloads == 1,
                   "a burst of pushes costs exactly one reload");
    report.require(fewestOneReloads == 1 && mostOneReloads == 1, "one push costs exactly one reload");
    return report.ratioAtMost(3, sides, "burst_" + std::to_string(kBurst) + "_ms", "one_push_ms");
}
