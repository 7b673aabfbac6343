#pragma once

#include <optional>
#include <vector>

#include <QtTest>

#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "modules/worktime/data/worktime_repository.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"
#include "worktime.pb.h"

namespace orv::test {

// One balance as the server sends it; no start date when year is 0.
struct BalanceSpec {
    int year = 0;
    int month = 1;
    int day = 1;
    double overtime = 0.0;
    double flexTime = 0.0;
};

// A scope whose working-time repository talks to a test gateway, which
// answers the balances query as the test scripts it, and a clock the test
// sets (the whole process follows it while the fixture lives).
struct OverviewFixture {
    static constexpr int tenant = 7;

    ManualClock clock{AppTime::dateTime(2024, 5, 15, 10)};
    ScopedAppClock useClock{clock};
    TestGateway server;
    FixedTokenSource tokens;
    GatewayClient client{tokens, server.port()};
    AppScope scope;

    OverviewFixture() {
        scope.overrideWith(worktimeRepositoryProvider, [this](AppScope&) {
            return std::make_unique<WorktimeRepository>(client.gateway);
        });
        setBalances({});
    }

    void setClock(const QDateTime& now) { clock.setNow(now); }

    void setBalances(const std::vector<BalanceSpec>& balances) {
        std::vector<communicator::ProtoQuery> envelopes;
        for (const BalanceSpec& spec : balances) {
            worktime::ProtoYearBalance b;
            b.set_per_year_id(spec.year);
            b.set_balance_overtime_hours(spec.overtime);
            b.set_flex_time(spec.flexTime);
            if (spec.year != 0)
                *b.mutable_per_year_date() =
                    AppTime::toProtoTimestamp(AppTime::dateTime(spec.year, spec.month, spec.day));
            communicator::ProtoQuery envelope;
            envelope.set_action(communicator::WT_QUERY_STREAM_YEARLY_BALANCE);
            *envelope.mutable_data() = wire::pack(b);
            envelopes.push_back(std::move(envelope));
        }
        server.reply(communicator::WT_QUERY_STREAM_YEARLY_BALANCE, Reply::stream(std::move(envelopes)));
    }

    void refuseBalances(const std::string& message) {
        server.reply(communicator::WT_QUERY_STREAM_YEARLY_BALANCE,
                     Reply::errorEnvelope(communicator::VALIDATION_FAILED, message));
    }

    int balanceQueries() const {
        int count = 0;
        for (const RecordedRequest& r : server.requests())
            count += r.action() == communicator::WT_QUERY_STREAM_YEARLY_BALANCE ? 1 : 0;
        return count;
    }
};

// A date-time from ISO text with a zone ("2024-05-31T22:00:00Z").
inline QDateTime instant(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace orv::test
