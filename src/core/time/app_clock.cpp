/*
 * Keeps the process-wide clock in one atomic pointer, where null stands for the system clock.
 * ScopedAppClock swaps the pointer and puts the previous one back, so nested guards must end in
 * reverse order.
 */
#include "core/time/app_clock.h"

#include <chrono>

namespace orv {

namespace {

class SystemClock final : public AppClock {
public:
    AppInstant now() const override {
        using namespace std::chrono;
        const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch());
        return AppInstant::fromMicrosecondsSinceEpoch(us.count());
    }
};

const SystemClock g_systemClock;
// Read from any thread (log calls may come from the network threads).
std::atomic<const AppClock*> g_current{nullptr};

} // namespace

const AppClock& AppClock::system() {
    return g_systemClock;
}

const AppClock& AppClock::current() {
    const AppClock* clock = g_current.load();
    // Loaded once into a local, so an exchange on another thread cannot turn the tested pointer
    // into null.
    return clock ? *clock : g_systemClock;
}

const AppClock* AppClock::exchangeCurrent(const AppClock* clock) {
    return g_current.exchange(clock);
}

} // namespace orv
