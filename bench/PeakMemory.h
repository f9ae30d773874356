#pragma once

#include <cstdint>

namespace qvsearch::bench {

// The peak resident memory of this process over a stretch of work, from /proc/self/status:
// Start() returns freed heap to the system and resets the peak (VmHWM, through
// /proc/self/clear_refs), Growth() is the peak since then minus the resident size at Start().
// Linux only; on failure both give 0.
class PeakMemory {
public:
    void Start();
    // Kibibytes.
    int64_t Growth() const;

    static int64_t ResidentKib();
    static int64_t PeakKib();

private:
    int64_t mBaseline = 0;
};

}  // namespace qvsearch::bench
