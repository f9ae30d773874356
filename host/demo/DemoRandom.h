#pragma once

#include <cstdint>
#include <span>

namespace qvsearch::host {

// The demo notebook's source of randomness: xoshiro256** seeded through splitmix64. Every draw is
// defined here bit for bit (no standard distributions, whose results differ between libraries),
// so one seed gives the same notebook on every machine and compiler.
class DemoRandom {
public:
    explicit DemoRandom(uint64_t seed);

    uint64_t Next();
    // A whole number in [0, bound); bound must be positive.
    uint32_t Below(uint32_t bound);
    // A whole number in [low, high], both included.
    int64_t Between(int64_t low, int64_t high);
    // True with probability percent / 100.
    bool Percent(double percent);
    // A number in [0, 1).
    double Fraction();

    template <typename T>
    const T& Pick(std::span<const T> items) {
        return items[Below(static_cast<uint32_t>(items.size()))];
    }

    // An independent stream for one part of the notebook, so that adding draws to one part does
    // not change the data of the others.
    DemoRandom Fork(uint64_t stream);

private:
    uint64_t mState[4];
};

}  // namespace qvsearch::host
