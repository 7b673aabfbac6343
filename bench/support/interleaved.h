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

// The exponent k of time = c * size^k that fits the times best, by least
// squares over the logarithms of both; empty with fewer than three sizes
// or where a time is missing or not above zero. A ratio of two sizes only
// would double the noise of one sample into the growth; a line through
// several sizes also shows a quadratic term where a pair of sizes hides it
// behind a fixed cost.
inline Figure exponentOf(const std::vector<double>& sizes, const std::vector<Figure>& times) {
    if (sizes.size() < 3 || times.size() != sizes.size())
        return {};
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (!times[i] || !(*times[i] > 0) || !(sizes[i] > 0))
            return {};
        const double x = std::log(sizes[i]);
        const double y = std::log(*times[i]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double n = double(sizes.size());
    const double spread = n * sxx - sx * sx;
    if (!(spread > 0))
        return {};
    return (n * sxy - sx * sy) / spread;
}

// A scale benchmark's sides: the work and its floor (the same data done
// plainly) sampled at three or more sizes, and the work once more at a
// size too small to count, whose time is the work's fixed cost. Each side
// is named "<work or floor>_<size>_<unit>".
struct Scale {
    std::string work;
    std::string floor;
    std::vector<long> sizes;
    long tiny = 1;
    std::string unit = "ms";

    std::string workAt(long size) const { return work + "_" + std::to_string(size) + "_" + unit; }
    std::string floorAt(long size) const { return floor + "_" + std::to_string(size) + "_" + unit; }

    // Adds the sides to sides: sample(size) for the work, floorSample(size)
    // for its floor.
    template <class Work, class Floor> void addTo(Interleaved& sides, Work sample, Floor floorSample) const {
        sides.side(workAt(tiny), [sample, size = tiny] { return Figure(sample(size)); });
        for (long size : sizes) {
            sides.side(workAt(size), [sample, size] { return Figure(sample(size)); });
            sides.side(floorAt(size), [floorSample, size] { return Figure(floorSample(size)); });
        }
    }
};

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

    // A condition the figures rest on (the work did what it should); when it
    // does not hold the benchmark fails, named on stderr.
    void require(bool held, const std::string& what) {
        if (!held)
            m_failed.push_back(what);
    }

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

    // A scale benchmark's end: every median, the fixed cost's share of the
    // smallest size (under a fifth, or a fixed cost could hide how the work
    // grows), the exponents of the work and of its floor, and the target
    // that the work's exponent is at most the floor's plus margin.
    int exponentWithin(double margin, const Interleaved& sides, const Scale& scale, int decimals = 3) {
        return exponentWithin(
            margin, scale, [&](const std::string& name) { return sides.median(name); }, decimals);
    }

    // The same over medians taken elsewhere: median(name) of each side.
    int exponentWithin(double margin, const Scale& scale,
                       const std::function<Figure(const std::string&)>& median, int decimals = 3) {
        std::vector<double> sizes;
        std::vector<Figure> work;
        std::vector<Figure> floor;
        const Figure fixed = median(scale.workAt(scale.tiny));
        figure(scale.workAt(scale.tiny), fixed, decimals);
        for (long size : scale.sizes) {
            sizes.push_back(double(size));
            work.push_back(median(scale.workAt(size)));
            floor.push_back(median(scale.floorAt(size)));
            figure(scale.workAt(size), work.back(), decimals);
            figure(scale.floorAt(size), floor.back(), decimals);
        }
        const Figure share = ratioOf(fixed, work.empty() ? Figure() : work[0]);
        figure("fixed_cost_share", share, 3);
        require(!share || *share < 0.2, "the fixed cost is a fifth or more of the smallest size's time");
        const Figure exponent = exponentOf(sizes, work);
        const Figure floorExponent = exponentOf(sizes, floor);
        figure("exponent", exponent, 3);
        figure("floor_exponent", floorExponent, 3);
        return finish("<=", floorExponent ? std::round((*floorExponent + margin) * 1000) / 1000 : margin,
                      exponent);
    }

private:
    int finish(const char* comparison, double target, Figure ratio) {
        if (!ratio || !std::isfinite(*ratio))
            m_missing.push_back("ratio");
        std::printf("target: %s %g\n", comparison, target);
        std::fflush(stdout);
        if (!m_missing.empty() || !m_failed.empty()) {
            for (const std::string& name : m_missing)
                std::fprintf(stderr, "missing: %s\n", name.c_str());
            for (const std::string& what : m_failed)
                std::fprintf(stderr, "failed: %s\n", what.c_str());
            return 1;
        }
        std::printf("ratio: %.4g\n", *ratio);
        return 0;
    }

    std::vector<std::string> m_missing;
    std::vector<std::string> m_failed;
};

} // namespace orv::bench
