#include "core/repository/account_repository.h"

#include <functional>
#include <memory>

#include "communicator.pb.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/grpc_providers.h"
#include "core/logging/app_logger.h"
#include "core/repository/repo_operation.h"
#include "core/scope/app_scope.h"
#include "tenant.pb.h"
#include "wire/any_codec.h"

namespace orv {

namespace {

// The source tag as the log readers know it, misspelling included: their
// filters look for this one.
const QString kFetchSource = QStringLiteral("[AuccountRepository/fetchTenantsAsync]");

} // namespace

void AccountRepository::fetchTenantsAsync(int tenantId, QObject* context,
                                          Callback<RepoResult<QList<TenantModel>>> done) {
    using R = RepoResult<QList<TenantModel>>;
    communicator::ProtoQuery query;
    query.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
    *query.mutable_data() = wire::pack(tenant::ProtoTenant());

    // Kept here as well as in the outcome: an error envelope ends the
    // stream with the server's error, and the tenants before it stand.
    auto received = std::make_shared<QList<TenantModel>>();
    std::function<Result<TenantModel>(const communicator::ProtoQuery&)> decode =
        [received](const communicator::ProtoQuery& envelope) -> Result<TenantModel> {
        Result<tenant::ProtoTenant> tenant = unpackPayload<tenant::ProtoTenant>(envelope.data());
        if (!tenant)
            return Result<TenantModel>::fail(tenant.failure());
        TenantModel model{tenant.value().id(), QString::fromStdString(tenant.value().tenant_name())};
        received->append(model);
        return Result<TenantModel>::ok(std::move(model));
    };
    m_gateway.collectQueryStream<TenantModel>(
        std::move(query), tenantId, std::move(decode), context,
        [received, done = std::move(done)](GatewayOutcome<QList<TenantModel>> outcome) {
            if (outcome.isOk()) {
                done(R::success(std::move(outcome).value()));
                return;
            }
            if (outcome.isServerError()) {
                done(R::success(*received));
                return;
            }
            // The list is the user's, not a tenant's: logged without one.
            AppLogger::error(
                QString::fromLatin1(streamFailedText),
                {.source = kFetchSource,
                 .error = outcome.failure().message,
                 .data = {{QStringLiteral("tenantId"), 0},
                          {QStringLiteral("action"), QString::fromStdString(communicator::ProtoAction_Name(
                                                         communicator::PROF_QUERY_STREAM_TENANTS))}}});
            done(R::failureMessage(outcome.failure().message));
        });
}

const Provider<AccountRepository> accountRepositoryProvider{
    QStringLiteral("accountRepositoryProvider"),
    [](AppScope& scope) { return std::make_unique<AccountRepository>(scope.read(grpcGatewayProvider)); }};

} // namespace orv
