#pragma once

#include <functional>
#include <optional>

#include <QObject>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"

namespace orv {

// Moves watch to the holder of another key (none: empty), so that receiver
// hears onChange for that holder's changes alone.
template <class T, class Key>
void rewatch(Watch<T>& watch, AppScope& scope, const Family<T, Key>& family, const std::optional<Key>& key,
             QObject* receiver, std::function<void()> onChange) {
    if (watch)
        QObject::disconnect(watch.get(), nullptr, receiver, nullptr);
    watch.reset();
    if (key) {
        watch = scope.watch(family, *key);
        QObject::connect(watch.get(), &StateHolder::changed, receiver, std::move(onChange));
    }
}

} // namespace orv
