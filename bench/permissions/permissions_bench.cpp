// checkPermission over a small and a large action catalogue with 200
// tenants. The lookup is built once when the catalogue is loaded, so the
// cost of a call must not grow with the catalogue; a linear scan over the
// catalogue (normalising every entry) is measured alongside for scale. A
// sample is one round of calls; the three take turns over nine rounds
// after one untimed round, each figure the median of its side, and the
// ratio of the large catalogue's call to the small one's stays at most 2.
// Timed on the process's CPU clock: pure work on the one thread from start to
// end, nothing waits beside it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/field_permissions_manager.h"
#include "core/permissions/permission_service.h"
#include "core/time/app_clock.h"
#include "support/bench_support.h"
#include "support/gzip.h"
#include "support/interleaved.h"

using namespace orv;
using Clock = orv::bench::WorkClock;

namespace {

constexpr int kTenants = 200;
constexpr int kCalls = 100'000;
constexpr int kRounds = 9;
const QByteArray kKey = QByteArray("bench-key-").repeated(7).left(64);

QByteArray b64url(const QByteArray& b) {
    return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString tokenWith(const QJsonObject& claims) {
    const QByteArray input = b64url(R"({"alg":"HS256","typ":"JWT"})") + '.' +
                             b64url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(
        input + '.' + b64url(QMessageAuthenticationCode::hash(input, kKey, QCryptographicHash::Sha256)));
}

QString actionName(int i) {
    return QStringLiteral("modul_aktion_%1").arg(i);
}

// Action i reads with bit 2i and writes with bit 2i + 1.
QByteArray catalogueJson(int actions) {
    QJsonArray data;
    for (int i = 0; i < actions; ++i) {
        data.append(
            QJsonObject{{"profileactionSys", actionName(i)},
                        {"profileactionPermissionMaskRead",
                         QString::fromLatin1(PermissionMask::fromBits({2 * i}).bytes().toBase64())},
                        {"profileactionPermissionMaskWrite",
                         QString::fromLatin1(PermissionMask::fromBits({2 * i + 1}).bytes().toBase64())}});
    }
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

struct Loaded {
    ActionPermissionsManager actions;
    FieldPermissionsManager fields;
    double loadMs = 0;
};

void load(Loaded& l, int actions, std::mt19937& rng) {
    QJsonObject claims;
    const int maskBytes = (2 * actions + 7) / 8;
    for (int t = 1; t <= kTenants; ++t) {
        QByteArray mask(maskBytes, '\0');
        for (char& c : mask)
            c = char(rng() & 0xff);
        claims.insert(QStringLiteral("ApplicationActionPermission_%1").arg(t),
                      QString::fromLatin1(test::gzip(mask).toBase64()));
    }
    const QString token = tokenWith(claims);
    const QByteArray body = catalogueJson(actions);
    ManualClock clock;
    PermissionService service(AccessTokenVerifier(kKey, &clock), l.actions, l.fields);
    const auto start = Clock::now();
    Result<QList<ProfileActionDto>> catalogue = ProfileActionDto::listFromResponse(body);
    if (!catalogue || !service.loadPermissions(token, std::move(catalogue).value(), {}))
        qFatal("loading failed");
    l.loadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Names as callers write them: some with blanks or capitals.
std::vector<QString> queries(int actions, std::mt19937& rng) {
    std::vector<QString> names;
    names.reserve(4096);
    for (int i = 0; i < 4096; ++i) {
        QString name = actionName(int(rng() % unsigned(actions)));
        if (i % 3 == 1)
            name = name.toUpper();
        if (i % 5 == 2)
            name = QStringLiteral(" ") + name + QStringLiteral(" ");
        if (i % 17 == 0)
            name = QStringLiteral("unbekannt_%1").arg(i);
        names.push_back(name);
    }
    return names;
}

// Nanoseconds per call over one round of calls.
template <class F> double nsPerCall(int calls, F&& f) {
    const auto start = Clock::now();
    f(calls);
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls;
}

volatile int g_sink = 0;

double measure(const ActionPermissionsManager& m, const std::vector<QString>& names) {
    return nsPerCall(kCalls, [&](int calls) {
        int sum = 0;
        for (int i = 0; i < calls; ++i)
            sum += m.checkPermission(names[size_t(i) & 4095], 1 + (i * 7919) % kTenants);
        g_sink = g_sink + sum;
    });
}

// What checkPermission would cost without the lookup: a scan over the
// catalogue that normalises every entry on every call.
double measureLinear(const ActionPermissionsManager& m, const std::vector<QString>& names) {
    return nsPerCall(1000, [&](int calls) {
        int found = 0;
        for (int i = 0; i < calls; ++i) {
            const QString wanted = ActionPermissionsManager::normalizedName(names[size_t(i) & 4095]);
            for (const ProfileActionDto& a : m.catalogue()) {
                if (ActionPermissionsManager::normalizedName(a.profileactionSys) == wanted) {
                    ++found;
                    break;
                }
            }
        }
        g_sink = g_sink + found;
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::mt19937 rng(20250301);

    Loaded small;
    load(small, 10, rng);
    Loaded large;
    load(large, 1000, rng);
    const std::vector<QString> smallNames = queries(10, rng);
    const std::vector<QString> largeNames = queries(1000, rng);

    bench::Interleaved sides;
    sides.side("check_ns_per_call_10_actions", [&] { return measure(small.actions, smallNames); })
        .side("check_ns_per_call_1000_actions", [&] { return measure(large.actions, largeNames); })
        .side("linear_scan_ns_per_call_1000_actions",
              [&] { return measureLinear(large.actions, largeNames); });
    sides.run(kRounds);
    const bench::Figure smallNs = sides.median("check_ns_per_call_10_actions");
    const bench::Figure largeNs = sides.median("check_ns_per_call_1000_actions");

    bench::Report report;
    report.count("tenants", kTenants);
    report.count("calls_per_round", kCalls);
    report.figure("load_ms_10_actions", small.loadMs);
    report.figure("load_ms_1000_actions", large.loadMs);
    report.figure("check_ns_per_call_10_actions", smallNs, 1);
    report.figure("check_ns_per_call_1000_actions", largeNs, 1);
    report.figure("linear_scan_ns_per_call_1000_actions",
                  sides.median("linear_scan_ns_per_call_1000_actions"), 1);
    return report.atMost(2, bench::ratioOf(largeNs, smallNs));
}
