/*
 * Keeps the scope's objects in two maps: m_index leads from a recipe and key to a serial, m_slots
 * from the serial to the object. Creation runs beginCreate(), the factory, endCreate(), store()
 * and then claim(). Objects leave through destroySlot() or the destructor, and both take the
 * entries out of the maps before the object dies, so code run by its destructor finds no half-dead
 * slot.
 */
#include "core/scope/app_scope.h"

#include <algorithm>

namespace orv {

AppScope::AppScope(QObject* parent) : QObject(parent) {}

AppScope::~AppScope() {
    // Set first: from here obtain() refuses to make new objects, and handles released by dying
    // holders queue no disposal.
    m_disposing = true;
    // Reverse order of creation: a holder goes before whatever it read.
    while (!m_slots.empty()) {
        auto last = std::prev(m_slots.end());
        Slot slot = std::move(last->second);
        m_slots.erase(last);
        m_index.erase(slot.key);
        slot.object.reset();
    }
}

// Serials are not reused, so a handle on a destroyed object gets null even after its provider has
// made a new one.
void* AppScope::objectOf(quint64 serial) const {
    auto it = m_slots.find(serial);
    return it == m_slots.end() ? nullptr : it->second.object.get();
}

void AppScope::rebuildFailed(Rebuild who) {
    if (m_disposing)
        return;
    // A rebuild may make or drop objects: look each one up again.
    std::vector<quint64> serials;
    for (const auto& [serial, slot] : m_slots)
        if (slot.rebuilds)
            serials.push_back(serial);
    for (quint64 serial : serials) {
        const auto it = m_slots.find(serial);
        if (it == m_slots.end() || !it->second.rebuilds)
            continue;
        if (who == Rebuild::byItself && !it->second.rebuilds->failureMayPass())
            continue;
        it->second.rebuilds->rebuildIfFailed();
    }
}

void AppScope::beginCreate(const SlotKey& key, const QString& name) {
    for (const SlotKey& k : m_creating) {
        // SlotKey has only operator<, so two keys are equal when neither is less. If A's factory
        // reads B and B's reads A, m_creating holds A and B, and the second A throws.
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

quint64 AppScope::store(SlotKey key, const QString& name, std::shared_ptr<void> object) {
    const quint64 serial = m_nextSerial++;
    // The key is copied into the index before the next line moves it into the slot.
    m_index[key] = serial;
    m_slots.emplace(serial, Slot{std::move(key), name, std::move(object)});
    return serial;
}

void AppScope::destroySlot(const SlotKey& key) {
    auto it = m_index.find(key);
    if (it == m_index.end())
        return;
    const quint64 serial = it->second;
    m_index.erase(it);
    auto s = m_slots.find(serial);
    if (s == m_slots.end())
        return;
    std::shared_ptr<void> doomed = std::move(s->second.object);
    m_slots.erase(s);
    doomed.reset();
}

void AppScope::claim(quint64 serial, Claim how) {
    auto it = m_slots.find(serial);
    if (it == m_slots.end())
        return;
    if (how == Claim::read)
        it->second.pinned = true;
    else
        ++it->second.watchers;
}

void AppScope::unwatch(quint64 serial) {
    auto it = m_slots.find(serial);
    if (it == m_slots.end() || m_disposing)
        return;
    Slot& slot = it->second;
    // With two handles, the first release leaves 1 and returns; the second reaches 0 and queues
    // the disposal, unless a plain read has pinned the object.
    if (--slot.watchers > 0 || slot.pinned)
        return;
    // Not now: the last handle may go inside a signal of the object itself.
    QMetaObject::invokeMethod(
        this, [this, serial] { disposeIfUnwatched(serial); }, Qt::QueuedConnection);
}

void AppScope::disposeIfUnwatched(quint64 serial) {
    auto it = m_slots.find(serial);
    // Watched or read again since: it stays.
    if (it == m_slots.end() || it->second.watchers > 0 || it->second.pinned)
        return;
    const SlotKey key = it->second.key;
    destroySlot(key);
}

} // namespace orv
