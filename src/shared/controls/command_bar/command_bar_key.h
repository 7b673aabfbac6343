#pragma once

#include <type_traits>

#include <QHashFunctions>

namespace orv {

// The key of a command-bar action. Every bar has its own key enumeration;
// the controller and the layout only need to tell keys apart, so a key is
// kept as its enumerator's value. SuperCommandBarController<K> gives the
// enumeration's type back to the module that owns the bar.
class CommandBarKey {
public:
    template <class K>
    requires std::is_enum_v<K>
    constexpr CommandBarKey(K key) : m_value(static_cast<int>(key)) {}

    constexpr int value() const { return m_value; }
    template <class K>
    requires std::is_enum_v<K>
    constexpr K as() const { return static_cast<K>(m_value); }

    friend constexpr bool operator==(CommandBarKey, CommandBarKey) = default;

private:
    int m_value;
};

inline size_t qHash(CommandBarKey key, size_t seed = 0) noexcept {
    return ::qHash(key.value(), seed);
}

} // namespace orv
