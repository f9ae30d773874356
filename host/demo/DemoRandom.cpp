/*
 * Implements the deterministic generator behind the demo notebook. The constructor expands one
 * seed into four state words with splitmix64, and Next advances the xoshiro256** state. Every
 * other draw is computed from Next, so the number of Next calls each method makes fixes its
 * result.
 */
#include "host/demo/DemoRandom.h"

namespace qvsearch::host {

namespace {

uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

// The four words take successive splitmix64 outputs from a local counter that starts at the seed.
DemoRandom::DemoRandom(uint64_t seed) {
    uint64_t state = seed;
    for (uint64_t& word : mState) {
        word = SplitMix64(state);
    }
}

uint64_t DemoRandom::Next() {
    // The output and t both come from the state as it was before this call's mixing steps.
    const uint64_t result = RotateLeft(mState[1] * 5, 7) * 9;
    const uint64_t t = mState[1] << 17;
    mState[2] ^= mState[0];
    mState[3] ^= mState[1];
    mState[1] ^= mState[2];
    mState[0] ^= mState[3];
    mState[2] ^= t;
    mState[3] = RotateLeft(mState[3], 45);
    return result;
}

uint32_t DemoRandom::Below(uint32_t bound) {
    // Lemire's multiply-shift; the tiny bias of skipping rejection does not matter for demo data,
    // and leaving it out keeps the number of draws per call fixed.
    const uint64_t high = Next() >> 32;
    // Scales the top 32 bits into range; e.g. bound 10 with high = 2^31 gives (2^31 * 10) >> 32 =
    // 5.
    return static_cast<uint32_t>((high * bound) >> 32);
}

int64_t DemoRandom::Between(int64_t low, int64_t high) {
    // An empty or reversed range returns low without calling Next, so it consumes no state.
    if (high <= low) {
        return low;
    }
    // With low 3 and high 5, span is 3 and the result is 3 + Next() % 3, which falls in 3..5.
    const uint64_t span = static_cast<uint64_t>(high - low) + 1;
    return low + static_cast<int64_t>(Next() % span);
}

// Keeps the top 53 bits and scales them by 2^-53, so the result is always below 1.
double DemoRandom::Fraction() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

// A percent of 0 is never true, and 100 is always true.
bool DemoRandom::Percent(double percent) { return Fraction() * 100.0 < percent; }

DemoRandom DemoRandom::Fork(uint64_t stream) {
    // Forking draws once from this generator, so it also advances the parent.
    return DemoRandom(Next() ^ (stream * 0xD1B54A32D192ED03ull));
}

}  // namespace qvsearch::host
