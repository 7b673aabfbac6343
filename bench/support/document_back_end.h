#pragma once

#include <cstdio>
#include <optional>

#include <QNetworkAccessManager>
#include <QString>

#include "core/repository/routed_http_client.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "modules/document/data/document_repository.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_http_server.h"

namespace orv::bench {

// The documents' sample back end on loopback (record store behind a test
// gateway, file transfers on a REST server) and what a repository needs to
// reach it. start() says on stderr why it could not.
struct DocumentBackEnd {
    devserver::RecordStore store;
    devserver::FileTransfers files;
    test::TestHttpServer rest;
    test::TestGateway gateway;
    test::FixedTokenSource tokens;
    std::optional<test::GatewayClient> client;
    QNetworkAccessManager network;
    RoutedHttpClient http{network, QStringLiteral("dev"), QStringLiteral("bench")};
    DocumentTransferConfig config;

    explicit DocumentBackEnd(const QString& storagePath) : files(store, storagePath) {}

    bool start() {
        files.install(rest);
        devserver::installDocumentSample(store, files, {});
        store.serve(gateway);
        if (!rest.listen()) {
            std::fprintf(stderr, "REST server did not start\n");
            return false;
        }
        client.emplace(tokens, gateway.port());
        config.restBase = rest.baseUrl();
        config.track = QStringLiteral("dev");
        return true;
    }
};

} // namespace orv::bench
