#pragma once

#include <QNetworkAccessManager>
#include <QtTest>

#include "core/repository/routed_http_client.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "modules/document/data/document_repository.h"
#include "support/auth_fixture.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_certificate.h"
#include "support/test_gateway.h"
#include "support/test_http_server.h"
#include "wire/any_codec.h"

namespace orv::test {

// A documents repository as the program wires it, against a gateway and a
// REST server of the test: the gateway on loopback gRPC, the REST server
// over TLS with a fresh certificate (or plain), an HTTP client with routing
// headers and a build text.
struct DocumentFixture {
    explicit DocumentFixture(bool tls = true, std::chrono::milliseconds stall = std::chrono::seconds(60))
        : certificate(TestCertificate::generate()), rest(tls ? &certificate : nullptr),
          client(tokens, gateway.port()), http(network, QStringLiteral("dev"), QStringLiteral("1.4.2+57")) {
        if (!rest.listen())
            qFatal("REST server did not start");
        client.gateway.setTransportRetryDelay(std::chrono::milliseconds(20));
        DocumentTransferConfig config;
        config.restBase = rest.baseUrl();
        config.track = QStringLiteral("dev");
        config.sslConfiguration = certificate.clientConfiguration();
        config.stallTimeout = stall;
        repository = std::make_unique<DocumentRepository>(client.gateway, http, config);
    }

    template <class T> T await(const std::function<void(QObject*, Callback<T>)>& call) {
        return awaitOne<T>(call, 60000);
    }

    // The requests of one action number the gateway received.
    std::vector<RecordedRequest> requestsOf(int action) const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : gateway.requests()) {
            if (r.action() == action)
                out.push_back(r);
        }
        return out;
    }

    static communicator::ProtoQuery ticket(const std::string& endpoint) {
        document::ProtoTransferTicket ticket;
        ticket.set_endpoint(endpoint);
        ticket.set_method("GET");
        communicator::ProtoQuery answer;
        *answer.mutable_data() = wire::pack(ticket);
        return answer;
    }

    TestCertificate certificate;
    TestHttpServer rest;
    TestGateway gateway;
    FixedTokenSource tokens;
    GatewayClient client;
    QNetworkAccessManager network;
    RoutedHttpClient http;
    std::unique_ptr<DocumentRepository> repository;
};

// The devserver's back end with the documents' sample data, answering the
// fixture's gateway and serving the ticket routes on its REST server.
struct SampleBackEnd {
    explicit SampleBackEnd(DocumentFixture& f) : transfers(store, storage.path()) {
        transfers.install(f.rest);
        devserver::installDocumentSample(store, transfers, {});
        store.serve(f.gateway);
    }

    devserver::RecordStore store;
    QTemporaryDir storage;
    devserver::FileTransfers transfers;
};

template <class T> QString errorText(const RepoResult<T>& result) {
    return result.message().value_or(QString());
}

template <class T> int errorCode(const RepoResult<T>& result) {
    return result.error() ? int(result.error()->code()) : 0;
}

} // namespace orv::test
