#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>

#include <QDebug>
#include <QHash>
#include <QMetaEnum>
#include <QString>

namespace orv {

// A module's node-type enumeration. It must be declared with Q_ENUM or
// Q_ENUM_NS so that a key can print its type by name.
template <class T>
concept SuperTreeNodeType = std::is_enum_v<T>;

// A node key with the node type erased to its integer value. The tree
// keeps one node-type enumeration per controller, so the integer is enough.
struct TreeKey {
    qint64 id = 0;
    int type = 0;

    friend bool operator==(const TreeKey&, const TreeKey&) = default;
};

inline size_t qHash(const TreeKey& key, size_t seed = 0) noexcept {
    return ::qHash(key.id, seed) ^ ::qHash(key.type, seed);
}

// The identity of a tree node: ids are unique only within one node type.
template <SuperTreeNodeType T> struct SuperNodeKey {
    qint64 id = 0;
    T type{};

    friend bool operator==(const SuperNodeKey&, const SuperNodeKey&) = default;

    TreeKey raw() const { return {id, static_cast<int>(type)}; }
    static SuperNodeKey fromRaw(const TreeKey& key) { return {key.id, static_cast<T>(key.type)}; }

    // "NodeKey(id: 12, type: DocumentTreeNodeType.folder)"
    QString toString() const {
        const QMetaEnum meta = QMetaEnum::fromType<T>();
        const char* name = meta.valueToKey(static_cast<int>(type));
        const QString typeText = name ? QString::fromLatin1(name) : QString::number(static_cast<int>(type));
        return QStringLiteral("NodeKey(id: %1, type: %2.%3)")
            .arg(id)
            .arg(QString::fromLatin1(meta.name()), typeText);
    }
};

template <SuperTreeNodeType T> size_t qHash(const SuperNodeKey<T>& key, size_t seed = 0) noexcept {
    return qHash(key.raw(), seed);
}

template <SuperTreeNodeType T> QDebug operator<<(QDebug dbg, const SuperNodeKey<T>& key) {
    QDebugStateSaver saver(dbg);
    dbg.noquote() << key.toString();
    return dbg;
}

} // namespace orv

template <> struct std::hash<orv::TreeKey> {
    size_t operator()(const orv::TreeKey& key) const noexcept { return orv::qHash(key); }
};

template <orv::SuperTreeNodeType T> struct std::hash<orv::SuperNodeKey<T>> {
    size_t operator()(const orv::SuperNodeKey<T>& key) const noexcept { return orv::qHash(key); }
};
