#include "devserver/sample_data.h"

#include <QJsonObject>
#include <QStringList>

#include "core.pb.h"
#include "support/gzip.h"
#include "tenant.pb.h"
#include "wire/any_codec.h"

namespace orv::devserver {

namespace {

using communicator::ProtoQuery;
using test::RecordedRequest;
using test::Reply;

// The module actions in catalogue order; module i reads with bit 2i and
// writes with bit 2i + 1.
const QStringList kModuleActions{"dashboard",          "personendaten", "raumverwaltung",
                                 "dokumentverwaltung", "ovtime",        "schluesselverwaltung"};

// A permission mask: the bytes of the number, least significant first.
QByteArray maskBytes(const QList<int>& bits) {
    QByteArray bytes;
    for (int bit : bits) {
        if (bytes.size() <= bit / 8)
            bytes.resize(bit / 8 + 1, '\0');
        bytes[bit / 8] = char(quint8(bytes[bit / 8]) | (1u << (bit % 8)));
    }
    return bytes;
}

// The bits of a tenant's mask: writing a module grants reading it too.
QList<int> grantedBits(const SampleTenant& tenant) {
    QList<int> bits;
    for (const auto& [module, level] : tenant.modules) {
        const int index = int(kModuleActions.indexOf(module));
        if (index < 0)
            continue;
        bits.append(2 * index);
        if (level >= 2)
            bits.append(2 * index + 1);
    }
    return bits;
}

ProtoQuery envelope(communicator::ProtoAction action, const google::protobuf::Message& data) {
    ProtoQuery query;
    query.set_action(action);
    *query.mutable_data() = wire::pack(data);
    return query;
}

Reply tenantList() {
    std::vector<ProtoQuery> items;
    for (const SampleTenant& t : SampleData::tenants()) {
        tenant::ProtoTenant record;
        record.set_id(t.id);
        record.set_tenant_name(t.name.toStdString());
        items.push_back(envelope(communicator::PROF_QUERY_STREAM_TENANTS, record));
    }
    return Reply::stream(std::move(items));
}

bool isStream(const RecordedRequest& request) {
    const std::string suffix = "/QueryStream";
    return request.method.size() >= suffix.size() &&
           request.method.compare(request.method.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

QList<SampleTenant> SampleData::tenants() {
    return {
        {1,
         QStringLiteral("Pfarrei St. Anna"),
         {{"dashboard", 2},
          {"personendaten", 2},
          {"raumverwaltung", 2},
          {"dokumentverwaltung", 2},
          {"ovtime", 2},
          {"schluesselverwaltung", 2}}},
        {2,
         QStringLiteral("Pfarrei St. Josef"),
         {{"dashboard", 2}, {"personendaten", 1}, {"dokumentverwaltung", 1}}},
    };
}

test::TestSignInAccount SampleData::user() {
    QJsonObject claims;
    for (const SampleTenant& tenant : tenants()) {
        claims.insert(QStringLiteral("ApplicationActionPermission_%1").arg(tenant.id),
                      QString::fromLatin1(test::gzip(maskBytes(grantedBits(tenant))).toBase64()));
    }
    return {.username = QString::fromLatin1(userName),
            .password = QString::fromLatin1(password),
            .confirmationCode = QString::fromLatin1(confirmationCode),
            .userId = userId,
            .extraClaims = claims};
}

QJsonArray SampleData::actionCatalogue() {
    QJsonArray actions;
    for (int i = 0; i < kModuleActions.size(); ++i) {
        actions.append(QJsonObject{
            {"profileactionSys", kModuleActions[i]},
            {"profileactionPermissionMaskRead", QString::fromLatin1(maskBytes({2 * i}).toBase64())},
            {"profileactionPermissionMaskWrite", QString::fromLatin1(maskBytes({2 * i + 1}).toBase64())},
        });
    }
    return actions;
}

QJsonArray SampleData::fieldCatalogue() {
    return {};
}

Reply SampleData::gatewayAnswer(const RecordedRequest& request) {
    switch (request.action()) {
    case communicator::PROF_QUERY_STREAM_TENANTS:
        return tenantList();
    case communicator::PROF_QUERY_DASHBOARD_CONFIG:
        return Reply::answer(
            envelope(communicator::PROF_QUERY_DASHBOARD_CONFIG, core::ProtoDashboardConfig()));
    default:
        break;
    }
    // Everything without sample records yet, the core lists among them: a
    // streamed query ends without items, a query gets an envelope without
    // data, and a command is accepted as sent (the gateway hands it back).
    if (request.query && !isStream(request)) {
        ProtoQuery empty;
        if (communicator::ProtoAction_IsValid(request.action()))
            empty.set_action(communicator::ProtoAction(request.action()));
        return Reply::answer(empty);
    }
    return Reply{};
}

} // namespace orv::devserver
