#pragma once

// The two halves of every benchmark's verdict: the sides of a comparison
// sampled in turn, each side's figure the median of its samples, and the
// report that prints the figures, the target and the ratio and fails the
// benchmark where a figure is missing (a ratio of 0 would pass).

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/bench_support.h"

namespace orv::bench {

// A measured figure; empty where it could not be taken.
using Figure = std::optional<double>;

// The sides of a comparison (a program's work and its floor, a small and
// a large case), each sampled by a function that returns one sample or
// nothing when the work failed. The rounds take the sides in turn, and the
// side that starts a round moves on by one every round, so that a busy
// moment of the machine, and what one side leaves behind for the next,
// weighs on every side alike.
class Interleaved {
public:
    using Sample = std::function<Figure()>;

    Interleaved& side(std::string name, Sample sample) {
        m_sides.push_back({std::move(name), std::move(sample), {}, false});
        return *this;
    }

    // Untimed warm-up rounds first (caches, fonts, lazily built parts),
    // then the rounds whose samples count. Stops at the first failed
    // sample: its side has no figure then.
    bool run(int rounds, int warmUps = 1) {
        const int count = int(m_sides.size());
        for (int round = 0; round < warmUps + rounds; ++round) {
            m_counting = round >= warmUps;
            for (int i = 0; i < count; ++i) {
                Side& side = m_sides[size_t((round + i) % count)];
                const Figure sample = side.sample();
                if (!sample || !std::isfinite(*sample)) {
                    side.failed = true;
                    std::fprintf(stderr, "%s: a sample failed\n", side.name.c_str());
                    return false;
                }
                if (round >= warmUps)
                    side.samples.push_back(*sample);
            }
        }
        return true;
    }

    // A further figure of the sample being taken (a step of the work it
    // times), kept from the counted rounds as the samples are.
    void note(const std::string& name, double value) {
        if (m_counting)
            m_notes[name].push_back(value);
    }

    // The median of the side's samples, or of the notes of that name;
    // empty when there are none or a sample of the side failed.
    Figure median(const std::string& name) const {
        for (const Side& side : m_sides) {
            if (side.name == name)
                return side.failed || side.samples.empty() ? Figure() : Figure(bench::median(side.samples));
        }
        const auto noted = m_notes.find(name);
        return noted == m_notes.end() || noted->second.empty() ? Figure()
                                                               : Figure(bench::median(noted->second));
    }

private:
    struct Side {
        std::string name;
        Sample sample;
        std::vector<double> samples;
        bool failed;
    };
    std::vector<Side> m_sides;
    std::map<std::string, std::vector<double>> m_notes;
    bool m_counting = false;
};

// a over b; empty when either is missing or b is not above zero.
inline Figure ratioOf(Figure a, Figure b) {
    if (!a || !b || !(*b > 0))
        return {};
    return *a / *b;
}

// How the work grows from the small to the large case over how its floor
// (the same data done plainly) grows in the same run: about 1 when the
// work is linear, whatever the machine's caches make of more data.
inline Figure growthOverFloor(Figure small, Figure large, Figure floorSmall, Figure floorLarge) {
    return ratioOf(ratioOf(large, small), ratioOf(floorLarge, floorSmall));
}

// Keeps the compiler from dropping work whose result is not used.
inline void keep(const void* p) {
    asm volatile("" : : "g"(p) : "memory");
}

// The floor of any work over a list: each element copied once into a new
// list, nothing looked up or linked. Milliseconds per copy, over times
// copies (a small list takes too little time for one).
template <class List> double plainCopyMs(const List& list, int times = 1) {
    const WorkClock::time_point started = WorkClock::now();
    for (int i = 0; i < times; ++i) {
        List copy;
        copy.reserve(list.size());
        for (const auto& element : list)
            copy.push_back(element);
        keep(copy.data());
    }
    return millisSince(started) / times;
}

// Prints a benchmark's "name: value" figures and, last, "target:" and
// "ratio:" as scripts/bench reads them. Anything missing is named on
// stderr, and the benchmark then prints no ratio and fails.
class Report {
public:
    void figure(const std::string& name, Figure value, int decimals = 3) {
        if (!value) {
            m_missing.push_back(name);
            return;
        }
        std::printf("%s: %.*f\n", name.c_str(), decimals, *value);
    }

    void count(const std::string& name, long long value) { std::printf("%s: %lld\n", name.c_str(), value); }

    // main()'s exit status.
    int atMost(double target, Figure ratio) { return finish("<=", target, ratio); }
    int atLeast(double target, Figure ratio) { return finish(">=", target, ratio); }

    // A comparison's end: the medians of two sides and the first over the
    // second.
    int ratioAtMost(double target, const Interleaved& sides, const std::string& side,
                    const std::string& floor, int decimals = 3) {
        figure(side, sides.median(side), decimals);
        figure(floor, sides.median(floor), decimals);
        return atMost(target, ratioOf(sides.median(side), sides.median(floor)));
    }

    // A scale benchmark's end: the medians of the work and of its floor at
    // both sizes, how each grows, and the one growth over the other.
    int growthAtMost(double target, const Interleaved& sides, const std::string& small,
                     const std::string& large, const std::string& floorSmall, const std::string& floorLarge,
                     int decimals = 3) {
        for (const std::string* name : {&small, &large, &floorSmall, &floorLarge})
            figure(*name, sides.median(*name), decimals);
        figure("growth", ratioOf(sides.median(large), sides.median(small)), 2);
        figure("floor_growth", ratioOf(sides.median(floorLarge), sides.median(floorSmall)), 2);
        return atMost(target, growthOverFloor(sides.median(small), sides.median(large),
                                              sides.median(floorSmall), sides.median(floorLarge)));
    }

private:
    int finish(const char* comparison, double target, Figure ratio) {
        if (!ratio || !std::isfinite(*ratio))
            m_missing.push_back("ratio");
        std::printf("target: %s %g\n", comparison, target);
        std::fflush(stdout);
        if (!m_missing.empty()) {
            for (const std::string& name : m_missing)
                std::fprintf(stderr, "missing: %s\n", name.c_str());
            return 1;
        }
        std::printf("ratio: %.4g\n", *ratio);
        return 0;
    }

    std::vector<std::string> m_missing;
};

} // namespace orv::bench
