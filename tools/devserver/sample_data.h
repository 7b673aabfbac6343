#pragma once

#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>

#include "support/test_signin_server.h"

namespace orv::devserver {

// One tenant of the sample user, with the modules granted in it.
struct SampleTenant {
    int id = 0;
    QString name;
    // Module permission key and level: 1 read, 2 write.
    QList<QPair<QString, int>> modules;
};

// The sample user, its tenants and the permission catalogues of the
// sign-in server. The records the gateway serves are seeded per module in
// sample/.
class SampleData {
public:
    // The one sample user, also named in the README.
    static constexpr const char* userName = "demo";
    static constexpr const char* password = "orvanta-demo";
    static constexpr const char* confirmationCode = "123456";
    static constexpr qint64 userId = 1001;

    static QList<SampleTenant> tenants();

    // The sample user with an action permission claim per tenant.
    static test::TestSignInAccount user();
    // The sign-in server's catalogues: every module action reads with one
    // bit and writes with the next.
    static QJsonArray actionCatalogue();
    static QJsonArray fieldCatalogue();
};

} // namespace orv::devserver
