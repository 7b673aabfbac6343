#pragma once

#include <optional>
#include <utility>

#include <QList>

#include "core/scope/state_holder.h"

namespace orv {

// A tenant's list of working-time records. The list is replaced whole, so
// whoever copied it keeps what it saw.
template <class T> class TenantListNotifier : public Notifier<QList<T>> {
public:
    explicit TenantListNotifier(int tenantId, QObject* parent = nullptr)
        : Notifier<QList<T>>({}, parent), m_tenantId(tenantId) {}

    int tenantId() const { return m_tenantId; }
    // The server's list (or an empty one after a failed load), in its order.
    void set(QList<T> list) { this->setState(std::move(list)); }

private:
    int m_tenantId;
};

// A tenant's one working-time record, or none.
template <class T> class TenantValueNotifier : public Notifier<std::optional<T>> {
public:
    explicit TenantValueNotifier(int tenantId, QObject* parent = nullptr)
        : Notifier<std::optional<T>>(std::nullopt, parent), m_tenantId(tenantId) {}

    int tenantId() const { return m_tenantId; }
    void set(T value) { this->setState(std::move(value)); }
    void clear() { this->setState(std::nullopt); }

private:
    int m_tenantId;
};

} // namespace orv
