/*
 * Builds the sign-in data for a demo user: the account with its permission claims, and the
 * catalogue of module actions. Both sides take their bit numbers from positions in one list, so a
 * bit set in a tenant's claim matches the catalogue mask for the same action. Reordering that list
 * renumbers both together. Everything is rebuilt on each call from constants.
 */
#include "devserver/sample_data.h"

#include <QJsonObject>
#include <QStringList>

#include "support/gzip.h"

namespace orv::devserver {

namespace {

// The module actions in catalogue order; module i reads with bit 2i and
// writes with bit 2i + 1.
const QStringList kModuleActions{
    "dashboard", "personendaten", "raumverwaltung", "dokumentverwaltung", "ovtime", "schluesselverwaltung",
    // The working-time actions within the module.
    "start/stop", "mittagessen", "fahrkosten", "eingabevonbis", "eingabestunden"};

// A permission mask: the bytes of the number, least significant first.
QByteArray maskBytes(const QList<int>& bits) {
    QByteArray bytes;
    for (int bit : bits) {
        // Grows only as far as the highest bit needs, so masks differ in length and an empty list
        // gives an empty array. The zero fill matters because the OR below reads the byte first.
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
        // A key missing from the list gives -1 and would produce negative bits, so it is skipped
        // and grants nothing.
        if (index < 0)
            continue;
        bits.append(2 * index);
        if (level >= 2)
            bits.append(2 * index + 1);
    }
    return bits;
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
          {"schluesselverwaltung", 2},
          {"start/stop", 2},
          {"mittagessen", 2},
          {"fahrkosten", 2},
          {"eingabevonbis", 2},
          {"eingabestunden", 2}}},
        {2,
         QStringLiteral("Pfarrei St. Josef"),
         {{"dashboard", 2},
          {"personendaten", 1},
          {"dokumentverwaltung", 1},
          {"ovtime", 2},
          {"start/stop", 2},
          {"eingabestunden", 2}}},
    };
}

test::TestSignInAccount SampleData::user() {
    QJsonObject claims;
    for (const SampleTenant& tenant : tenants()) {
        // The tenant id is part of the claim name, so ids must be unique or a later tenant
        // replaces an earlier one. Tenant 2 sets bits 0, 1, 2, 6, 8, 9, 12, 13, 20 and 21, giving
        // bytes 47 33 30 in hex before compression.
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
        // These masks are plain base64, not gzipped like the claims. For "ovtime", i = 4: read is
        // bit 8, bytes 00 01, "AAE="; write is bit 9, bytes 00 02, "AAI=".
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

} // namespace orv::devserver
