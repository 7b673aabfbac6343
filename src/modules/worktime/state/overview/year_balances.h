#pragma once

#include <compare>
#include <functional>

#include <QList>
#include <QMetaObject>

#include "core/scope/app_scope.h"
#include "core/scope/async_notifier.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/worktime/models/year_balance_model.h"

namespace orv {

class WorktimeRepository;

// The tenant's year balances in the server's order. Queried once when the
// holder is made: bookings do not refresh them, the next holder (after
// nothing watched this one) queries again.
class YearBalances : public AsyncNotifier<QList<YearBalanceModel>> {
public:
    YearBalances(WorktimeRepository& repository, int tenantId);

    int tenantId() const { return m_tenantId; }

    // "Keine Jahresübersicht für das Jahr <year> gefunden." when no balance
    // starts in that year; else the first one in list order that does.
    static Result<YearBalanceModel> balanceOfYear(const QList<YearBalanceModel>& balances, int year);
    // Whether any balance starts in that year (application zone).
    static bool hasYear(const QList<YearBalanceModel>& balances, int year);

private:
    int m_tenantId;
};

struct TenantYear {
    int tenantId = 0;
    int year = 0;
    friend auto operator<=>(const TenantYear&, const TenantYear&) = default;
};

// A holder whose value follows the tenant's year balances: loading while
// they load, their failure as its own, else what derive makes of the list.
template <class T> class YearBalancesFollower : public Notifier<AsyncValue<T>>, public RebuildsWhenFailed {
public:
    using Derive = std::function<Result<T>(const QList<YearBalanceModel>&)>;

    YearBalancesFollower(Watch<YearBalances> balances, Derive derive)
        : m_balances(std::move(balances)), m_derive(std::move(derive)) {
        // The balances were made first and so outlive this holder in the scope.
        QObject::connect(m_balances.get(), &StateHolder::changed, this, [this] { follow(); });
        follow();
    }

    // A failed load of the balances is tried again.
    void rebuildIfFailed() override {
        if (m_balances)
            m_balances->rebuildIfFailed();
    }
    std::optional<FailureMark> lastFailure() const override {
        return m_balances ? m_balances->lastFailure() : std::nullopt;
    }

private:
    void follow() {
        const AsyncValue<QList<YearBalanceModel>>& balances = m_balances->state();
        if (balances.isLoading()) {
            this->setState(AsyncValue<T>::reloading(this->state()));
        } else if (balances.hasError()) {
            this->setState(AsyncValue<T>::error(balances.failure()));
        } else {
            Result<T> derived = m_derive(balances.value());
            this->setState(derived ? AsyncValue<T>::data(std::move(derived).value())
                                   : AsyncValue<T>::error(derived.failure()));
        }
    }

    Watch<YearBalances> m_balances;
    Derive m_derive;
};

// The balance of one year; the first in list order when several start in it.
class YearBalanceByYear : public YearBalancesFollower<YearBalanceModel> {
public:
    YearBalanceByYear(Watch<YearBalances> balances, int year);

    int year() const { return m_year; }

private:
    int m_year;
};

// Watched only: forgotten when nothing watches them any more.
extern const Family<YearBalances, int> yearBalancesProvider;
extern const Family<YearBalanceByYear, TenantYear> yearBalanceByYearProvider;

// The tenant's balances once they are loaded, without subscribing: the
// balances are held only while they load (made and queried when nothing
// holds them). done runs later, on the UI thread, while context lives.
void awaitYearBalances(AppScope& scope, int tenantId, QObject* context,
                       Callback<Result<QList<YearBalanceModel>>> done);

} // namespace orv
