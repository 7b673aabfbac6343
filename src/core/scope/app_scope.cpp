#include "core/scope/app_scope.h"

#include <algorithm>

namespace orv {

AppScope::AppScope(QObject* parent) : QObject(parent) {}

AppScope::~AppScope() {
    m_disposing = true;
    // Reverse order of creation: a holder goes before whatever it read.
    while (!m_slots.empty()) {
        Slot slot = std::move(m_slots.back());
        m_slots.pop_back();
        m_index.erase(slot.key);
        slot.object.reset();
    }
}

void* AppScope::find(const SlotKey& key) const {
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : it->second.object;
}

void AppScope::beginCreate(const SlotKey& key, const QString& name) {
    for (const SlotKey& k : m_creating) {
        if (!(k < key) && !(key < k))
            throw ScopeError("cyclic read of " + name.toStdString());
    }
    m_creating.push_back(key);
}

void AppScope::endCreate(const SlotKey& key) {
    auto it = std::find_if(m_creating.begin(), m_creating.end(),
                           [&](const SlotKey& k) { return !(k < key) && !(key < k); });
    if (it != m_creating.end())
        m_creating.erase(it);
}

void AppScope::store(SlotKey key, const QString& name, std::shared_ptr<void> object) {
    const quint64 serial = m_nextSerial++;
    m_index[key] = IndexEntry{serial, object.get()};
    m_slots.push_back(Slot{std::move(key), name, std::move(object), serial});
}

void AppScope::destroySlot(const SlotKey& key) {
    auto it = m_index.find(key);
    if (it == m_index.end())
        return;
    const quint64 serial = it->second.serial;
    m_index.erase(it);
    auto s =
        std::find_if(m_slots.begin(), m_slots.end(), [&](const Slot& slot) { return slot.serial == serial; });
    if (s == m_slots.end())
        return;
    std::shared_ptr<void> doomed = std::move(s->object);
    m_slots.erase(s);
    doomed.reset();
}

} // namespace orv
