// Memory callbacks for the library's tests that record every live block, so a test can
// show that nothing is left after a removal, a termination or a failed registration, and
// how many bytes were held at most; and that can refuse one chosen allocation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace tovan::testing {

// One ledger per tag, since the library's callbacks carry no user value.
template <int Tag = 0>
struct MemoryLedger {
    static inline std::map<void*, std::uint16_t> live;
    static inline int allocations = 0;
    static inline int failAllocationAt = -1;  // the allocation with this number (from 0) gives null
    static inline int strayFrees = 0;         // frees of blocks this ledger never gave
    static inline std::size_t liveBytes = 0;  // the sizes of the live blocks, added up
    static inline std::size_t peakBytes = 0;  // the most liveBytes has been since the last reset

    // Starts counting the peak afresh from what is held now.
    static void resetPeak() { peakBytes = liveBytes; }

    static void* alloc(std::uint16_t size) {
        if (allocations++ == failAllocationAt) return nullptr;
        void* block = std::malloc(size == 0 ? 1 : size);
        live[block] = size;
        liveBytes += size;
        peakBytes = std::max(peakBytes, liveBytes);
        return block;
    }

    static void free(void* block) {
        const auto held = live.find(block);
        if (held == live.end()) {
            ++strayFrees;
            return;
        }
        liveBytes -= held->second;
        live.erase(held);
        std::free(block);
    }

    static void reset() {
        live.clear();
        allocations = 0;
        failAllocationAt = -1;
        strayFrees = 0;
        liveBytes = 0;
        peakBytes = 0;
    }
};

}  // namespace tovan::testing
