#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "communicator.pb.h"
#include "core/grpc/repo_result.h"
#include "core/models/dashboard_card_config_model.h"
#include "core/models/field_conf_search_model.h"
#include "core/models/field_model.h"
#include "core/models/txt_model.h"
#include "core/models/view_field_model.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"

namespace orv {

class GrpcGatewayService;

// The profile and core actions of the gateway: the tenant's selection
// lists, field definitions, form layout cells, the user's search fields and
// the stored dashboard layout. Every operation takes the tenant first and
// delivers a RepoResult; nothing throws.
class CoreRepository {
public:
    explicit CoreRepository(GrpcGatewayService& gateway) : m_gateway(gateway) {}

    // The entries of one selection list, always asked in language 1.
    void queryTxt(int tenantId, const QString& txtArt, QObject* context,
                  Callback<RepoResult<QList<TxtModel>>> done);
    void queryStreamViewFields(int tenantId, QObject* context,
                               Callback<RepoResult<QList<ViewFieldModel>>> done);
    void queryStreamFields(int tenantId, QObject* context, Callback<RepoResult<QList<FieldModel>>> done);
    void queryStreamFieldConfSearch(int tenantId, QObject* context,
                                    Callback<RepoResult<QList<FieldConfSearchModel>>> done);
    // The stored layout; an empty list when the tenant has none.
    void queryDashboardConfig(int tenantId, QObject* context,
                              Callback<RepoResult<QList<DashboardCardConfigModel>>> done);

    // Stores a search-field choice; answers the record as stored.
    void commandFieldConfSearch(int tenantId, const FieldConfSearchModel& model,
                                communicator::ProtoOperation operation, QObject* context,
                                Callback<RepoResult<FieldConfSearchModel>> done);
    // Stores the whole layout; answers the layout as stored.
    void commandDashboardConfig(int tenantId, const QList<DashboardCardConfigModel>& cards, QObject* context,
                                Callback<RepoResult<QList<DashboardCardConfigModel>>> done);

private:
    GrpcGatewayService& m_gateway;
};

// The scope's core repository over the scope's gateway.
extern const Provider<CoreRepository> coreRepositoryProvider;

} // namespace orv
