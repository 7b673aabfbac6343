#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/scope/provider.h"
#include "core/utils/result.h"

namespace orv {

// Thrown when a provider is read while it is being created: a cycle in the
// recipes is a programming error.
class ScopeError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// An object whose failure does not stick: the program runs its work anew
// when the cause of the failure may be gone (FailedLoadRetry: the
// connection or the session back, a tab shown) or when the user asks
// ("Erneut versuchen"). Reading or watching it starts nothing: a read that
// ran it again would run a refusal again at every look, and would run a
// load that failed after a trigger as if the trigger had come later.
class RebuildsWhenFailed {
public:
    virtual ~RebuildsWhenFailed() = default;
    // Starts the work again when the last outcome was a failure.
    virtual void rebuildIfFailed() = 0;
    // The last outcome when it was a failure.
    virtual std::optional<FailureMark> lastFailure() const = 0;

    // For a trigger that happened at that moment (the connection or the
    // session back, a tab shown): runs again only a failure that came
    // before it and had no answer from the server. A later one has not
    // seen its cause go; a refusal stays until the user acts, and an
    // answer that could not be read would come the same way again.
    void rebuildIfFailedBefore(Moment trigger) {
        const std::optional<FailureMark> failure = lastFailure();
        if (failure && passesByItself(failure->cause) && failure->at < trigger)
            rebuildIfFailed();
    }
};

class AppScope;

// A widget's or holder's claim on an object of the scope. An object that is
// only watched (never read plainly) goes soon after its last handle goes,
// and the next read or watch makes it afresh. Move-only; empty after a move.
// The handle is empty too once the object was invalidated or the scope is
// gone, so it never points at a destroyed object.
template <class T> class Watch {
public:
    Watch() = default;
    Watch(Watch&& other) noexcept
        : m_scope(std::move(other.m_scope)), m_serial(std::exchange(other.m_serial, 0)) {}
    Watch& operator=(Watch&& other) noexcept {
        if (this != &other) {
            release();
            m_scope = std::move(other.m_scope);
            m_serial = std::exchange(other.m_serial, 0);
        }
        return *this;
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch() { release(); }

    // The object, or null when the handle is empty.
    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Gives up the claim now.
    void reset() { release(); }

private:
    friend class AppScope;
    Watch(AppScope* scope, quint64 serial) : m_scope(scope), m_serial(serial) {}
    void release();

    QPointer<AppScope> m_scope;
    quint64 m_serial = 0;
};

// Owns every service, repository and state holder of one signed-in life.
// Objects are made lazily on first read and destroyed in reverse order of
// creation when the scope goes, so a holder never outlives what it reads.
//
// A plain read keeps the object for the scope's life: whoever read it may
// hold a reference. An object reached only through Watch handles is
// disposed after the last handle goes (from the event loop, so never on
// the stack of the object itself).
class AppScope : public QObject {
    Q_OBJECT

public:
    explicit AppScope(QObject* parent = nullptr);
    ~AppScope() override;

    // The object of a provider, made on first read.
    template <class T> T& read(const Provider<T>& provider);

    // The object of a family for one key, made on first read.
    template <class T, class Key> T& read(const Family<T, Key>& family, const Key& key);

    // A handle on the object, made when there is none.
    template <class T> Watch<T> watch(const Provider<T>& provider);
    template <class T, class Key> Watch<T> watch(const Family<T, Key>& family, const Key& key);

    // Whether the object already exists (reading never happens here).
    template <class T> bool contains(const Provider<T>& provider) const {
        return m_index.count(slotKey(&provider)) != 0;
    }
    template <class T, class Key> bool contains(const Family<T, Key>& family, const Key& key) const {
        return m_index.count(slotKey(&family, std::any(key), keyLess<Key>)) != 0;
    }

    // The object when it exists, else null; never makes it or keeps it
    // (for looking without taking part).
    template <class T> T* existing(const Provider<T>& provider) const {
        return existingAt<T>(slotKey(&provider));
    }
    template <class T, class Key> T* existing(const Family<T, Key>& family, const Key& key) const {
        return existingAt<T>(slotKey(&family, std::any(key), keyLess<Key>));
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

    // Every object of the scope whose last outcome was a failure starts its
    // work anew (see RebuildsWhenFailed), oldest first: the user asked.
    void rebuildFailed();
    // Only those whose failure had no answer from the server and came
    // before the trigger (RebuildsWhenFailed::rebuildIfFailedBefore).
    void rebuildFailedBefore(Moment trigger);

signals:
    // Emitted when an object was created by a read (diagnostics, tests).
    void created(const QString& providerName);

private:
    template <class T> friend class Watch;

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
        // The object, when its failures do not stick.
        RebuildsWhenFailed* rebuilds = nullptr;
        // Kept for the scope's life once read plainly.
        bool pinned = false;
        int watchers = 0;
    };

    enum class Claim { read, watch };

    template <class Key> static bool keyLess(const std::any& a, const std::any& b) {
        return std::any_cast<const Key&>(a) < std::any_cast<const Key&>(b);
    }

    static SlotKey slotKey(const void* recipe, std::any key = {}, KeyLess less = nullptr) {
        return SlotKey{recipe, std::move(key), less};
    }

    // The object of a slot, made with make() when there is none; claimed
    // for a plain read or for a handle.
    template <class T, class Make>
    std::pair<T*, quint64> obtain(SlotKey key, const QString& name, Claim claim, Make make);
    template <class T> typename Provider<T>::Factory factoryOf(const Provider<T>& provider) const;
    template <class T, class Key>
    typename Family<T, Key>::Factory factoryOf(const Family<T, Key>& family) const;

    void* objectOf(quint64 serial) const;
    template <class T> T* existingAt(const SlotKey& key) const {
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : static_cast<T*>(objectOf(found->second));
    }
    void forEachRebuilding(const std::function<void(RebuildsWhenFailed&)>& run);
    void beginCreate(const SlotKey& key, const QString& name);
    void endCreate(const SlotKey& key);
    quint64 store(SlotKey key, const QString& name, std::shared_ptr<void> object);
    void destroySlot(const SlotKey& key);
    void claim(quint64 serial, Claim claim);
    void unwatch(quint64 serial);
    void disposeIfUnwatched(quint64 serial);

    // By serial, which is the order of creation.
    std::map<quint64, Slot> m_slots;
    std::map<SlotKey, quint64> m_index;
    std::map<const void*, std::any> m_overrides;
    std::vector<SlotKey> m_creating;
    quint64 m_nextSerial = 1;
    bool m_disposing = false;
};

template <class T> T* Watch<T>::get() const {
    return m_scope && m_serial ? static_cast<T*>(m_scope->objectOf(m_serial)) : nullptr;
}

template <class T> void Watch<T>::release() {
    if (m_scope && m_serial)
        m_scope->unwatch(m_serial);
    m_scope = nullptr;
    m_serial = 0;
}

template <class T> typename Provider<T>::Factory AppScope::factoryOf(const Provider<T>& provider) const {
    auto ov = m_overrides.find(&provider);
    if (ov != m_overrides.end())
        return std::any_cast<typename Provider<T>::Factory>(ov->second);
    return provider.factory();
}

template <class T, class Key>
typename Family<T, Key>::Factory AppScope::factoryOf(const Family<T, Key>& family) const {
    auto ov = m_overrides.find(&family);
    if (ov != m_overrides.end())
        return std::any_cast<typename Family<T, Key>::Factory>(ov->second);
    return family.factory();
}

template <class T, class Make>
std::pair<T*, quint64> AppScope::obtain(SlotKey key, const QString& name, Claim how, Make make) {
    if (const auto found = m_index.find(key); found != m_index.end()) {
        const quint64 serial = found->second;
        claim(serial, how);
        return {static_cast<T*>(objectOf(serial)), serial};
    }
    if (m_disposing)
        throw ScopeError("read of " + name.toStdString() + " while the scope is disposed");

    beginCreate(key, name);
    std::unique_ptr<T> made;
    try {
        made = make();
    } catch (...) {
        endCreate(key);
        throw;
    }
    endCreate(key);
    if (!made)
        throw ScopeError(name.toStdString() + " made no object");
    T* raw = made.get();
    const quint64 serial =
        store(std::move(key), name,
              std::shared_ptr<void>(made.release(), [](void* p) { delete static_cast<T*>(p); }));
    if constexpr (std::is_base_of_v<RebuildsWhenFailed, T>)
        m_slots.at(serial).rebuilds = raw;
    claim(serial, how);
    emit created(name);
    return {raw, serial};
}

template <class T> T& AppScope::read(const Provider<T>& provider) {
    return *obtain<T>(slotKey(&provider), provider.name(), Claim::read, [&] {
                return factoryOf(provider)(*this);
            }).first;
}

template <class T, class Key> T& AppScope::read(const Family<T, Key>& family, const Key& k) {
    return *obtain<T>(slotKey(&family, std::any(k), keyLess<Key>), family.name(), Claim::read, [&] {
                return factoryOf(family)(*this, k);
            }).first;
}

template <class T> Watch<T> AppScope::watch(const Provider<T>& provider) {
    return Watch<T>(this, obtain<T>(slotKey(&provider), provider.name(), Claim::watch, [&] {
                              return factoryOf(provider)(*this);
                          }).second);
}

template <class T, class Key> Watch<T> AppScope::watch(const Family<T, Key>& family, const Key& k) {
    return Watch<T>(this,
                    obtain<T>(slotKey(&family, std::any(k), keyLess<Key>), family.name(), Claim::watch, [&] {
                        return factoryOf(family)(*this, k);
                    }).second);
}

} // namespace orv
