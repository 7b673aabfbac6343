#include "modules/member/member_app.h"

#include <memory>

#include "core/scope/app_scope.h"
#include "modules/member/state/members_drawer_notifier.h"

namespace orv {

namespace {

// The outcome of a settled drawer state; none while it still loads.
std::optional<Status> outcomeOf(const AsyncValue<MembersDrawerState>& state) {
    if (state.hasValue())
        return Status::ok({});
    if (state.hasError())
        return Status::fail(state.errorMessage());
    return std::nullopt;
}

} // namespace

void MemberApp::bootstrap(AppScope& scope, int tenantId, QObject* context, Callback<Status> done) {
    // A plain read keeps the drawer for the life of the scope.
    MembersDrawerNotifier& drawer = scope.read(membersDrawerProvider, tenantId);
    if (std::optional<Status> settled = outcomeOf(drawer.state())) {
        deliver(QPointer<QObject>(context), std::move(done), std::move(*settled));
        return;
    }
    // One answer: the connection goes with the first settled state, or with
    // the context or the drawer, whichever goes first.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&drawer, &StateHolder::changed, context,
                                   [&drawer, connection, done = std::move(done)]() mutable {
                                       std::optional<Status> settled = outcomeOf(drawer.state());
                                       if (!settled)
                                           return;
                                       Callback<Status> finish = std::move(done);
                                       QObject::disconnect(*connection);
                                       finish(std::move(*settled));
                                   });
}

} // namespace orv
