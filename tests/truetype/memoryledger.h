// Memory callbacks for the library's tests that record every live block, so a test can
// show that nothing is left after a removal, a termination or a failed registration, and
// that can refuse one chosen allocation.
#pragma once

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

    static void* alloc(std::uint16_t size) {
        if (allocations++ == failAllocationAt) return nullptr;
        void* block = std::malloc(size == 0 ? 1 : size);
        live[block] = size;
        return block;
    }

    static void free(void* block) {
        if (live.erase(block) == 0) {
            ++strayFrees;
            return;
        }
        std::free(block);
    }

    static void reset() {
        live.clear();
        allocations = 0;
        failAllocationAt = -1;
        strayFrees = 0;
    }
};

}  // namespace tovan::testing
