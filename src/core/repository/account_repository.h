#pragma once

#include <QList>
#include <QObject>

#include "core/grpc/repo_result.h"
#include "core/models/tenant_model.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"

namespace orv {

class GrpcGatewayService;

// The signed-in user's account on the gateway: the tenants the user may
// work in.
class AccountRepository {
public:
    static constexpr const char* streamFailedText = "Stream-Abbruch oder Verbindungsfehler";

    explicit AccountRepository(GrpcGatewayService& gateway) : m_gateway(gateway) {}

    // The tenants in the order the server streams them, asked in tenantId.
    // Envelopes that carry an error are left out and the rest kept (the
    // gateway reads nothing after the first of them). A call that fails,
    // or an envelope that does not decode, is logged and fails the whole
    // list: it is never handed on shortened.
    void fetchTenantsAsync(int tenantId, QObject* context, Callback<RepoResult<QList<TenantModel>>> done);

private:
    GrpcGatewayService& m_gateway;
};

extern const Provider<AccountRepository> accountRepositoryProvider;

} // namespace orv
