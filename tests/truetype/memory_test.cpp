// Every block the library takes through the allocation callback comes back through the
// free callback: after termination, after removing a font, and after each way a
// registration can fail part-way, including a refused allocation at each allocation.
#include <gtest/gtest.h>

#include <functional>

#include "gsubbuilder.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

SfntBuilder verticalFont() {
    SfntBuilder font = minimalFont();
    addVertical(font);
    return font;
}

// Vertical forms from GSUB instead of mort, through an extension lookup.
SfntBuilder gsubFont() {
    SfntBuilder font = verticalFont();
    font.remove("mort").set("GSUB", buildGsub(vertFeature({LookupPlan{{byDelta(glyphList({1, 2}), 1)}, extensionLookup}})).bytes);
    return font;
}

using MemoryAccounting = LibraryTest;

TEST_F(MemoryAccounting, TerminateReturnsEveryBlock) {
    MemoryFont plain(minimalFont());
    MemoryFont vertical(verticalFont());
    registered(plain);
    EXPECT_EQ(Ledger::live.size(), 3u);  // record, character map copy, glyph bit set
    registered(vertical);
    EXPECT_EQ(Ledger::live.size(), 7u);  // and the vertical pairs
    ASSERT_TRUE(tovanttlib_Terminate());
    EXPECT_TRUE(Ledger::live.empty());
}

TEST_F(MemoryAccounting, RemoveFontReturnsExactlyThatFontsBlocks) {
    MemoryFont plain(minimalFont());
    MemoryFont vertical(verticalFont());
    const std::uint8_t kept = registered(plain);
    const std::uint8_t removed = registered(vertical);
    const FontRecord* keptRecord = recordOf(kept);
    ASSERT_TRUE(tovanttlib_RemoveFont(removed));
    EXPECT_EQ(Ledger::live.size(), 3u);
    for (const void* block : {static_cast<const void*>(keptRecord), static_cast<const void*>(keptRecord->glyphsSent),
                              static_cast<const void*>(keptRecord->cmapInfo.subtable)}) {
        EXPECT_EQ(Ledger::live.count(const_cast<void*>(block)), 1u);
    }
    ASSERT_TRUE(tovanttlib_RemoveFont(kept));
    EXPECT_TRUE(Ledger::live.empty());
}

// Runs registrations of a vertical font with one fault injected by `inject`, for each fault
// number from 0 until the registration no longer meets it, and checks that each failed
// registration returned all its memory and left the registered font alone.
void eachFault(const SfntBuilder& vertical, const std::function<void(MemoryFont&, int)>& inject, int expectedError) {
    using Ledger = MemoryLedger<0>;
    MemoryFont other(minimalFont());
    FontInfo info{};
    ASSERT_TRUE(other.registerFont(info));
    const std::uint8_t otherHandle = info.fontHandle;
    const std::size_t blocksBefore = Ledger::live.size();
    int faults = 0;
    for (int fault = 0;; ++fault) {
        MemoryFont font(vertical);
        inject(font, fault);
        if (font.registerFont(info)) break;
        ++faults;
        EXPECT_EQ(tovanttlib_GetLastError(), expectedError) << "fault " << fault;
        EXPECT_EQ(Ledger::live.size(), blocksBefore) << "fault " << fault;
        EXPECT_EQ(libraryState.fontList->fontHandle, otherHandle) << "fault " << fault;
        EXPECT_EQ(libraryState.fontList->next, nullptr) << "fault " << fault;
    }
    EXPECT_GT(faults, 3);
    Ledger::failAllocationAt = -1;
    EXPECT_TRUE(tovanttlib_RemoveFont(info.fontHandle));
    EXPECT_TRUE(tovanttlib_RemoveFont(otherHandle));
}

// The same for the font with pairs from mort and the font with pairs from GSUB.
void eachFault(const std::function<void(MemoryFont&, int)>& inject, int expectedError) {
    SCOPED_TRACE("pairs from mort");
    eachFault(verticalFont(), inject, expectedError);
    SCOPED_TRACE("pairs from GSUB");
    eachFault(gsubFont(), inject, expectedError);
}

TEST_F(MemoryAccounting, EachRefusedAllocationFailsTheRegistrationAndLeavesNothing) {
    eachFault(
        [](MemoryFont&, int fault) {
            Ledger::allocations = 0;
            Ledger::failAllocationAt = fault;
        },
        EMemAllocError);
}

TEST_F(MemoryAccounting, EachFailedSeekFailsTheRegistrationAndLeavesNothing) {
    eachFault([](MemoryFont& font, int fault) { font.failSeekAt = fault; }, ESeekError);
}

TEST_F(MemoryAccounting, EachFailedReadFailsTheRegistrationAndLeavesNothing) {
    eachFault([](MemoryFont& font, int fault) { font.failReadAt = fault; }, EReadError);
}

}  // namespace
}  // namespace tovan::testing
