// A command's answer envelope, judged and unpacked as the repositories do
// it, for payload types with lists, nested messages and enums.

#include "communicator.pb.h"
#include "core.pb.h"
#include "core/mappers/core_mappers.h"
#include "core/mappers/dashboard_config_mapper.h"
#include "core/repository/repo_operation.h"
#include "fuzz_support.h"

using namespace orv;

namespace {

const RepoOperation kOperation{.source = QStringLiteral("FuzzRepository"),
                               .startMessage = {},
                               .errorMessage = QStringLiteral("Fuzz Exception"),
                               .failureText = QStringLiteral("Fehler"),
                               .data = {}};
const QString kNoData = QStringLiteral("Keine Daten");

// The gateway's own split: an error code other than none is the server's error.
GatewayOutcome<communicator::ProtoCommand> outcomeOf(const communicator::ProtoCommand& answer) {
    if (answer.has_error() && answer.error().code() != communicator::ERROR_NONE)
        return GatewayOutcome<communicator::ProtoCommand>::serverError(answer.error());
    return GatewayOutcome<communicator::ProtoCommand>::ok(answer);
}

template <class Proto, class Model>
void judge(const GatewayOutcome<communicator::ProtoCommand>& outcome,
           const std::function<Model(const Proto&)>& map) {
    const RepoResult<Model> result = judgeRecordAnswer<Proto, Model>(kOperation, outcome, kNoData, map);
    // A payload that did not decode must come back as a failure, never as
    // a default record.
    if (outcome.isOk() && result.isSuccess()) {
        Proto probe;
        if (wire::unpackInto(outcome.value().data(), probe))
            fuzz::violated("an undecodable payload was judged a success");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    communicator::ProtoCommand answer;
    if (!answer.ParseFromArray(data, int(size)))
        return 0;
    const GatewayOutcome<communicator::ProtoCommand> outcome = outcomeOf(answer);
    judge<core::ProtoTxt, TxtModel>(outcome, &CoreMappers::mapProtoToTxt);
    judge<core::ProtoViewField, ViewFieldModel>(outcome, &CoreMappers::mapViewField);
    judge<core::ProtoDashboardConfig, QList<DashboardCardConfigModel>>(
        outcome, &DashboardConfigMapper::mapDashboardCardConfigs);
    return 0;
}
