#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>

#include "core/scope/provider.h"

namespace orv {

// Thrown when a provider is read while it is being created: a cycle in the
// recipes is a programming error.
class ScopeError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Owns every service, repository and state holder of one signed-in life.
// Objects are made lazily on first read and destroyed in reverse order of
// creation when the scope goes, so a holder never outlives what it reads.
class AppScope : public QObject {
    Q_OBJECT

public:
    explicit AppScope(QObject* parent = nullptr);
    ~AppScope() override;

    // The object of a provider, made on first read.
    template <class T> T& read(const Provider<T>& provider);

    // The object of a family for one key, made on first read.
    template <class T, class Key> T& read(const Family<T, Key>& family, const Key& key);

    // Whether the object already exists (reading never happens here).
    template <class T> bool contains(const Provider<T>& provider) const {
        return m_index.count(slotKey(&provider)) != 0;
    }
    template <class T, class Key> bool contains(const Family<T, Key>& family, const Key& key) const {
        return m_index.count(slotKey(&family, std::any(key), keyLess<Key>)) != 0;
    }

    // Replaces a provider's recipe in this scope (tests, and the reset
    // callback of the resettable scope). Must be set before the first read.
    template <class T> void overrideWith(const Provider<T>& provider, typename Provider<T>::Factory factory) {
        m_overrides[&provider] = std::any(std::move(factory));
    }
    template <class T, class Key>
    void overrideWith(const Family<T, Key>& family, typename Family<T, Key>::Factory factory) {
        m_overrides[&family] = std::any(std::move(factory));
    }

    // Destroys the object of a provider; the next read makes a fresh one.
    template <class T> void invalidate(const Provider<T>& provider) { destroySlot(slotKey(&provider)); }
    template <class T, class Key> void invalidate(const Family<T, Key>& family, const Key& key) {
        destroySlot(slotKey(&family, std::any(key), keyLess<Key>));
    }

    bool isDisposing() const { return m_disposing; }

signals:
    // Emitted when an object was created by a read (diagnostics, tests).
    void created(const QString& providerName);

private:
    using KeyLess = bool (*)(const std::any&, const std::any&);

    struct SlotKey {
        const void* recipe = nullptr;
        std::any key;
        KeyLess less = nullptr;

        bool operator<(const SlotKey& o) const {
            if (recipe != o.recipe)
                return std::less<const void*>()(recipe, o.recipe);
            if (!less)
                return false;
            return less(key, o.key);
        }
    };

    struct Slot {
        SlotKey key;
        QString name;
        std::shared_ptr<void> object;
        quint64 serial = 0;
    };

    template <class Key> static bool keyLess(const std::any& a, const std::any& b) {
        return std::any_cast<const Key&>(a) < std::any_cast<const Key&>(b);
    }

    static SlotKey slotKey(const void* recipe, std::any key = {}, KeyLess less = nullptr) {
        return SlotKey{recipe, std::move(key), less};
    }

    void* find(const SlotKey& key) const;
    void beginCreate(const SlotKey& key, const QString& name);
    void endCreate(const SlotKey& key);
    void store(SlotKey key, const QString& name, std::shared_ptr<void> object);
    void destroySlot(const SlotKey& key);

    std::vector<Slot> m_slots; // creation order
    struct IndexEntry {
        quint64 serial = 0;
        void* object = nullptr;
    };
    std::map<SlotKey, IndexEntry> m_index;
    std::map<const void*, std::any> m_overrides;
    std::vector<SlotKey> m_creating;
    quint64 m_nextSerial = 1;
    bool m_disposing = false;
};

template <class T> T& AppScope::read(const Provider<T>& provider) {
    SlotKey key = slotKey(&provider);
    if (void* existing = find(key))
        return *static_cast<T*>(existing);
    if (m_disposing)
        throw ScopeError("read of " + provider.name().toStdString() + " while the scope is disposed");

    typename Provider<T>::Factory factory = provider.factory();
    auto ov = m_overrides.find(&provider);
    if (ov != m_overrides.end())
        factory = std::any_cast<typename Provider<T>::Factory>(ov->second);

    beginCreate(key, provider.name());
    std::unique_ptr<T> made;
    try {
        made = factory(*this);
    } catch (...) {
        endCreate(key);
        throw;
    }
    endCreate(key);
    if (!made)
        throw ScopeError(provider.name().toStdString() + " made no object");
    T* raw = made.get();
    store(std::move(key), provider.name(),
          std::shared_ptr<void>(made.release(), [](void* p) { delete static_cast<T*>(p); }));
    emit created(provider.name());
    return *raw;
}

template <class T, class Key> T& AppScope::read(const Family<T, Key>& family, const Key& k) {
    SlotKey key = slotKey(&family, std::any(k), keyLess<Key>);
    if (void* existing = find(key))
        return *static_cast<T*>(existing);
    if (m_disposing)
        throw ScopeError("read of " + family.name().toStdString() + " while the scope is disposed");

    typename Family<T, Key>::Factory factory = family.factory();
    auto ov = m_overrides.find(&family);
    if (ov != m_overrides.end())
        factory = std::any_cast<typename Family<T, Key>::Factory>(ov->second);

    beginCreate(key, family.name());
    std::unique_ptr<T> made;
    try {
        made = factory(*this, k);
    } catch (...) {
        endCreate(key);
        throw;
    }
    endCreate(key);
    if (!made)
        throw ScopeError(family.name().toStdString() + " made no object");
    T* raw = made.get();
    store(std::move(key), family.name(),
          std::shared_ptr<void>(made.release(), [](void* p) { delete static_cast<T*>(p); }));
    emit created(family.name());
    return *raw;
}

} // namespace orv
