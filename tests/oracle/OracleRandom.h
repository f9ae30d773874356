#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace qvsearch::oracle {

// A seeded source of choices whose sequence is the same on every platform: only the raw
// output of mt19937_64 is used, never the library's distributions.
class OracleRandom {
public:
    explicit OracleRandom(uint64_t seed) : mEngine(seed) {}

    // Uniform in [low, high].
    int64_t Int(int64_t low, int64_t high) {
        const uint64_t span = static_cast<uint64_t>(high - low) + 1;
        return low + static_cast<int64_t>(mEngine() % span);
    }
    // True with probability percent / 100.
    bool Chance(int percent) { return Int(0, 99) < percent; }

    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(Int(0, static_cast<int64_t>(items.size()) - 1))];
    }

private:
    std::mt19937_64 mEngine;
};

}  // namespace qvsearch::oracle
