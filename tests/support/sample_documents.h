#pragma once

// The sample program's document files on a REST server of the test, as
// `scripts/run` serves them from the devserver, and a default application
// that only records what it is given. Header-only, like SampleLife: only
// tests that link the application and the devserver include it.

#include <memory>

#include <QStringList>

#include "core/grpc/grpc_providers.h"
#include "core/repository/routed_http_client.h"
#include "devserver/file_transfers.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/actions/document_file_opener.h"
#include "support/test_certificate.h"
#include "support/test_http_server.h"

namespace orv::test {

// The default application: records each working copy it is given.
struct RecordingDocumentOpener : DocumentFileOpener {
    explicit RecordingDocumentOpener(QStringList& opened) : m_opened(opened) {}
    DocumentOpenResult openFile(const QString& path) override {
        m_opened.append(path);
        return {DocumentOpenResultKind::done, {}};
    }
    QStringList& m_opened;
};

// Uploads, downloads and previews of the documents over TLS on loopback.
struct SampleDocumentFiles {
    TestCertificate certificate = TestCertificate::generate();
    TestHttpServer rest{&certificate};

    // The scope's document transfers go to this server (a scope's
    // configure step).
    void route(AppScope& scope) {
        scope.overrideWith(documentRepositoryProvider, [this](AppScope& s) {
            DocumentTransferConfig config;
            config.restBase = rest.baseUrl();
            config.track = QStringLiteral("dev");
            config.sslConfiguration = certificate.clientConfiguration();
            return std::make_unique<DocumentRepository>(s.read(grpcGatewayProvider),
                                                        s.read(httpClientProvider), config);
        });
    }

    // Serves the files the sample keeps.
    void serve(devserver::FileTransfers& files) {
        if (!rest.listen())
            qFatal("the REST server does not listen");
        files.install(rest);
    }
};

} // namespace orv::test
