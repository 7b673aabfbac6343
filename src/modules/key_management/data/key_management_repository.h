#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "communicator.pb.h"
#include "core/grpc/repo_result.h"
#include "core/models/txt_model.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_file_payload.h"
#include "modules/key_management/models/key_model.h"
#include "modules/key_management/models/key_option_models.h"
#include "modules/key_management/models/key_receipt_template_model.h"
#include "modules/key_management/models/room_key_model.h"

namespace orv {

class GrpcGatewayService;

// The key-management module's only way to the server. It keeps no state,
// so calls may overlap. Every failure comes back as a failed RepoResult
// whose message the screens put in words (keyManagementErrorText):
// - an error answer of the server: its code, and "Exception: " followed by
//   its message;
// - an answer without payload, or with an empty one where a record is
//   expected: kEmptyServerResponse (code internal);
// - a failed call or a payload that does not decode: kNoValidServerResponse
//   (code internal); the gateway's or the decoder's own text
//   goes to the log only.
class KeyManagementRepository {
public:
    static inline const QString kEmptyServerResponse = QStringLiteral("EmptyServerResponseException");
    static inline const QString kNoValidServerResponse = QStringLiteral("NoValidServerResponseException");
    static inline const QString kExceptionPrefix = QStringLiteral("Exception: ");

    // Whether a failure is the empty answer (screens word it themselves).
    static bool isEmptyServerResponse(const RepoError& error);

    explicit KeyManagementRepository(GrpcGatewayService& gateway) : m_gateway(gateway) {}

    // Streamed lists. A stream that ends with "not found" is an empty list,
    // even after records; any other error answer gives no list.
    void fetchKeys(int tenantId, QObject* context, Callback<RepoResult<QList<KeyModel>>> done);
    void fetchRoomAssignments(qint64 schluesselId, int tenantId, QObject* context,
                              Callback<RepoResult<QList<RoomKeyModel>>> done);
    void fetchDistributionsByTenant(int tenantId, QObject* context,
                                    Callback<RepoResult<QList<KeyDistribution>>> done);
    // The events module's addresses and rooms, as the choices of a room
    // assignment.
    void fetchBuildings(int tenantId, QObject* context,
                        Callback<RepoResult<QList<KeyBuildingOptionModel>>> done);
    void fetchRooms(int tenantId, QObject* context, Callback<RepoResult<QList<KeyRoomOptionModel>>> done);

    // Documents the server produces.
    void fetchReceiptPdf(qint64 schluesselausgabeId, int tenantId, QObject* context,
                         Callback<RepoResult<KeyFilePayload>> done);
    void fetchListExcel(qint64 schluesselId, int tenantId, bool includeInactive, QObject* context,
                        Callback<RepoResult<KeyFilePayload>> done);
    // The list of every key set.
    void fetchAllListExcel(int tenantId, bool includeInactive, QObject* context,
                           Callback<RepoResult<KeyFilePayload>> done);

    // The tenant's template; an empty answer is the default template.
    void fetchReceiptTemplate(int tenantId, QObject* context,
                              Callback<RepoResult<KeyReceiptTemplateModel>> done);
    // Saves the template for the active tenant; an empty answer is the
    // default template.
    void upsertReceiptTemplate(const KeyReceiptTemplateModel& model, int tenantId, QObject* context,
                               Callback<RepoResult<KeyReceiptTemplateModel>> done);

    // Commands answer the record as the server stored it; an add always
    // sends the id 0. Deletes answer nothing but still need the server's
    // record in the answer.
    void addKey(const KeyModel& key, int tenantId, QObject* context, Callback<RepoResult<KeyModel>> done);
    void updateKey(const KeyModel& key, int tenantId, QObject* context, Callback<RepoResult<KeyModel>> done);
    void removeKey(const KeyModel& key, int tenantId, QObject* context, Callback<RepoResult<Unit>> done);

    void addRoomAssignment(const RoomKeyModel& assignment, int tenantId, QObject* context,
                           Callback<RepoResult<RoomKeyModel>> done);
    void removeRoomAssignment(const RoomKeyModel& assignment, int tenantId, QObject* context,
                              Callback<RepoResult<Unit>> done);

    void addDistribution(const KeyDistribution& distribution, int tenantId, QObject* context,
                         Callback<RepoResult<KeyDistribution>> done);
    void updateDistribution(const KeyDistribution& distribution, int tenantId, QObject* context,
                            Callback<RepoResult<KeyDistribution>> done);
    // The caller has set the return instant.
    void returnDistribution(const KeyDistribution& distribution, int tenantId, QObject* context,
                            Callback<RepoResult<KeyDistribution>> done);

    // The tenant's text options of the key-management kinds (key categories,
    // types of use). The model's id is sent as it is.
    void addType(const TxtModel& txt, int tenantId, QObject* context, Callback<RepoResult<TxtModel>> done);
    void updateType(const TxtModel& txt, int tenantId, QObject* context, Callback<RepoResult<TxtModel>> done);
    void removeType(const TxtModel& txt, int tenantId, QObject* context, Callback<RepoResult<Unit>> done);

private:
    GrpcGatewayService& m_gateway;
};

// The scope's key-management repository over the scope's gateway.
extern const Provider<KeyManagementRepository> keyManagementRepositoryProvider;

} // namespace orv
