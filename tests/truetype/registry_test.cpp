// The library frame: the order of the checks of each public call, the last-error slot,
// font handles, the registry list and the glyph bit set.
#include <gtest/gtest.h>

#include <array>

#include "libraryfixture.h"

namespace tovan::testing {
namespace {

// Puts the library in the uninitialised state whatever an earlier test left behind. The result of
// Terminate is ignored, since it returns false when there is nothing to end.
class Uninitialised : public ::testing::Test {
protected:
    void SetUp() override { tovanttlib_Terminate(); }
};

TEST_F(Uninitialised, RegisterRemoveAndTerminateAreRefusedAsOutOfSequence) {
    MemoryFont font(minimalFont());
    FontInfo info{};
    EXPECT_FALSE(font.registerFont(info));
    EXPECT_FALSE(tovanttlib_RemoveFont(1));
    EXPECT_FALSE(tovanttlib_Terminate());
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidCallSequence);
    // Both counters only grow, so a zero sum means that neither callback ran: the refusal comes
    // before the font is touched.
    EXPECT_EQ(font.seeks + font.reads, 0);
}

TEST_F(Uninitialised, CallSequenceIsCheckedBeforeTheArguments) {
    EXPECT_FALSE(tovanttlib_RegisterFont(nullptr, nullptr, nullptr, nullptr));
    // The field is read directly because tovanttlib_GetLastError, called in this state, reports
    // EInvalidCallSequence on its own account and would hide the code left by the call under test.
    EXPECT_EQ(libraryState.lastError, EInvalidCallSequence);
}

TEST_F(Uninitialised, InitializeWithANullCallbackStaysUninitialisedAndAskingReportsTheSequence) {
    EXPECT_FALSE(tovanttlib_Initialize(MemoryLedger<>::alloc, nullptr));
    EXPECT_EQ(libraryState.lastError, EInvalidMemAccess);
    EXPECT_FALSE(libraryState.initialised);
    // Asking is itself a call out of sequence.
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidCallSequence);
    EXPECT_FALSE(tovanttlib_Initialize(nullptr, MemoryLedger<>::free));
    // The query above had replaced the code with EInvalidCallSequence, so finding
    // EInvalidMemAccess here shows that the second refusal stored it anew.
    EXPECT_EQ(libraryState.lastError, EInvalidMemAccess);
}

TEST_F(Uninitialised, InitializeClearsTheLastError) {
    // Called out of sequence on purpose: it leaves an error in the slot for Initialize to clear.
    tovanttlib_GetLastError();
    ASSERT_TRUE(tovanttlib_Initialize(MemoryLedger<>::alloc, MemoryLedger<>::free));
    EXPECT_EQ(tovanttlib_GetLastError(), 0);
    EXPECT_TRUE(tovanttlib_Terminate());
}

using CallChecks = LibraryTest;

TEST_F(CallChecks, RefusedInitializeLeavesTheLibraryAsItWas) {
    MemoryFont font(minimalFont());
    const std::uint8_t handle = registered(font);
    // A successful second Initialize drops the registered fonts, so the null callback has to be
    // noticed before anything is released.
    EXPECT_FALSE(tovanttlib_Initialize(nullptr, Ledger::free));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidMemAccess);
    EXPECT_NE(recordOf(handle), nullptr);
}

TEST_F(CallChecks, RegisterChecksItsArgumentsInOrder) {
    MemoryFont font(minimalFont());
    FontInfo info{};
    // The third case lacks everything, and its expected code shows that the callbacks are checked
    // before the info pointer.
    struct Case {
        const char* name;
        SeekCallback seek;
        ReadCallback read;
        FontInfo* info;
        int expected;
    } cases[] = {
        {"no seek", nullptr, MemoryFont::read, &info, EInvalidFontAccess},
        {"no read", MemoryFont::seek, nullptr, &info, EInvalidFontAccess},
        {"no callbacks and no info", nullptr, nullptr, nullptr, EInvalidFontAccess},
        {"no info", MemoryFont::seek, MemoryFont::read, nullptr, EInvalidFontInfoPointer},
    };
    // Taken before the loop to show that a call refused for its arguments uses up no handle.
    const std::uint8_t counter = libraryState.handleCounter;
    for (const Case& c : cases) {
        EXPECT_FALSE(tovanttlib_RegisterFont(c.seek, c.read, &font, c.info)) << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), c.expected) << c.name;
    }
    EXPECT_EQ(font.seeks + font.reads, 0);
    EXPECT_EQ(libraryState.handleCounter, counter);
}

TEST_F(CallChecks, ASuccessLeavesTheLastFailureInPlace) {
    // Plants an error that the successful registration below must leave alone; of the calls tested
    // here, a successful Initialize is the one that clears it.
    EXPECT_FALSE(tovanttlib_RemoveFont(200));
    MemoryFont font(minimalFont());
    registered(font);
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontHandle);
}

TEST_F(CallChecks, TerminateForgetsEveryFontAndLaterCallsAreOutOfSequence) {
    MemoryFont font(minimalFont());
    const std::uint8_t handle = registered(font);
    ASSERT_TRUE(tovanttlib_Terminate());
    // The lookup makes no sequence check: on the emptied list it returns null and stores
    // EInvalidFontHandle. RemoveFont checks the sequence first, so the same handle then gives
    // EInvalidCallSequence.
    EXPECT_EQ(findFontRecord(handle), nullptr);
    EXPECT_EQ(libraryState.lastError, EInvalidFontHandle);
    EXPECT_FALSE(tovanttlib_RemoveFont(handle));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidCallSequence);
}

using Handles = LibraryTest;

TEST_F(Handles, FollowOneAnotherAndAreNeverGivenTwice) {
    MemoryFont font(minimalFont());
    const std::uint8_t first = registered(font);
    const std::uint8_t second = registered(font);
    // The sum is an int, so a handle that wrapped past 255 would not match; the test needs a
    // counter that still has room. With first at 5, the handles run 5, 6, 7 and, after the
    // restart, 8.
    EXPECT_EQ(second, first + 1);
    ASSERT_TRUE(tovanttlib_RemoveFont(second));
    EXPECT_EQ(registered(font), first + 2);
    ASSERT_TRUE(tovanttlib_Terminate());
    ASSERT_TRUE(tovanttlib_Initialize(Ledger::alloc, Ledger::free));
    EXPECT_EQ(registered(font), first + 3);
}

TEST_F(Handles, AFailureAfterTheRecordExistsUsesUpAHandle) {
    MemoryFont good(minimalFont());
    const std::uint8_t before = registered(good);
    SfntBuilder broken = minimalFont();
    // A glyph count of zero is found only once the record exists, so the failed call spends before
    // + 1 and the next font gets before + 2.
    broken.set("maxp", maxpTable(0));
    MemoryFont bad(broken);
    FontInfo info{};
    EXPECT_FALSE(bad.registerFont(info));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont);
    EXPECT_EQ(registered(good), before + 2);
}

TEST_F(Handles, AFailureBeforeTheRecordExistsUsesNone) {
    MemoryFont good(minimalFont());
    const std::uint8_t before = registered(good);
    FontInfo info{};

    SfntBuilder collection = minimalFont();
    // Only the leading version changes. The error is the same as for the zero glyph count, but
    // this one is raised before a handle is taken.
    collection.version = 0x74746366;  // 'ttcf'
    MemoryFont notSfnt(collection);
    EXPECT_FALSE(notSfnt.registerFont(info));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont);

    MemoryFont seekFails(minimalFont());
    // Calls are counted from 0, so the very first seek fails.
    seekFails.failSeekAt = 0;
    EXPECT_FALSE(seekFails.registerFont(info));
    EXPECT_EQ(tovanttlib_GetLastError(), ESeekError);

    // The seek succeeds, but MemoryFont refuses whole any read that runs past the third byte, so
    // the failure is a read error.
    MemoryFont tooShort(Bytes{0, 1, 0});
    EXPECT_FALSE(tooShort.registerFont(info));
    EXPECT_EQ(tovanttlib_GetLastError(), EReadError);

    // Makes the next allocation fail; the font itself is good, so memory is the only cause left.
    Ledger::failAllocationAt = Ledger::allocations;
    EXPECT_FALSE(good.registerFont(info));
    EXPECT_EQ(tovanttlib_GetLastError(), EMemAllocError);

    // Four failures have passed since the first font, and the handle still moves on by one.
    EXPECT_EQ(registered(good), before + 1);
}

using Registry = LibraryTest;

TEST_F(Registry, RemovingNewestOldestOrMiddleKeepsTheOthersReachable) {
    for (int removed = 0; removed < 3; ++removed) {
        MemoryFont font(minimalFont());
        // Braced initialisers run left to right, so index 0 is the oldest font, 1 the middle one
        // and 2 the newest, which stands at the head of the list.
        const std::array<std::uint8_t, 3> handles{registered(font), registered(font), registered(font)};
        ASSERT_TRUE(tovanttlib_RemoveFont(handles[removed])) << removed;
        for (int i = 0; i < 3; ++i) {
            const FontRecord* record = findFontRecord(handles[i]);
            EXPECT_EQ(record == nullptr, i == removed) << removed << " " << i;
            if (record) {
                EXPECT_EQ(record->fontHandle, handles[i]);
            }
        }
        EXPECT_FALSE(tovanttlib_RemoveFont(handles[removed]));
        EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontHandle);
        // Empties the list for the next round; the handle counter carries on, so each round works
        // with new handles.
        ASSERT_TRUE(tovanttlib_Terminate());
        ASSERT_TRUE(tovanttlib_Initialize(Ledger::alloc, Ledger::free));
    }
}

TEST_F(Registry, NewestFontIsAtTheHeadOfTheList) {
    MemoryFont font(minimalFont());
    const std::uint8_t older = registered(font);
    const std::uint8_t newer = registered(font);
    ASSERT_NE(libraryState.fontList, nullptr);
    EXPECT_EQ(libraryState.fontList->fontHandle, newer);
    ASSERT_NE(libraryState.fontList->next, nullptr);
    EXPECT_EQ(libraryState.fontList->next->fontHandle, older);
    EXPECT_EQ(libraryState.fontList->next->next, nullptr);
}

TEST_F(Registry, RemovingFromAnEmptyListFails) {
    EXPECT_FALSE(tovanttlib_RemoveFont(0));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontHandle);
}

TEST_F(Registry, ASecondInitializeReleasesTheEarlierFontsThroughTheEarlierCallbacks) {
    using Other = MemoryLedger<1>;
    Other::reset();
    SfntBuilder vertical = minimalFont();
    MemoryFont font(addVertical(vertical));
    const std::uint8_t handle = registered(font);
    ASSERT_FALSE(Ledger::live.empty());
    ASSERT_TRUE(tovanttlib_Initialize(Other::alloc, Other::free));
    // The old fonts must be released before the new callbacks take over, or their blocks would go
    // to a ledger that never handed them out.
    EXPECT_TRUE(Ledger::live.empty());
    EXPECT_EQ(findFontRecord(handle), nullptr);
    const std::uint8_t next = registered(font);
    EXPECT_EQ(next, handle + 1);
    EXPECT_FALSE(Other::live.empty());
    ASSERT_TRUE(tovanttlib_Terminate());
    EXPECT_TRUE(Other::live.empty());
    EXPECT_EQ(Other::strayFrees, 0);
}

TEST(GlyphBitSet, SizeIsOneBytePerEightGlyphs) {
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {
        {0, 1}, {7, 1}, {8, 2}, {15, 2}, {16, 3}, {65534, 8192}, {65535, 8192},
    };
    // The argument is the highest glyph index, not a count, so the size is highest / 8 + 1: 7
    // gives 1, 8 gives 2 and 65535 gives 8192.
    for (const auto& [highest, bytes] : cases) EXPECT_EQ(bitSetSize(highest), bytes) << highest;
}

TEST(GlyphBitSet, EachGlyphHasItsOwnBitLowestFirst) {
    std::array<std::uint8_t, 3> bits{0xEE, 0xEE, 0xEE};
    // A highest index of 15 covers two bytes; the third keeps its 0xEE and would show a write too
    // far.
    clearBits(bits.data(), 15);
    EXPECT_EQ(bits, (std::array<std::uint8_t, 3>{0, 0, 0xEE}));
    setBit(std::span(bits).first(2), 0);
    setBit(std::span(bits).first(2), 9);
    setBit(std::span(bits).first(2), 15);
    // Glyph 0 is bit 0 of byte 0, giving 0x01. Glyphs 9 and 15 are bits 1 and 7 of byte 1, so 0x02
    // and 0x80 make 0x82.
    EXPECT_EQ(bits, (std::array<std::uint8_t, 3>{0x01, 0x82, 0xEE}));
    EXPECT_TRUE(testBit(std::span(bits).first(2), 9));
    EXPECT_FALSE(testBit(std::span(bits).first(2), 8));
}

TEST(GlyphBitSet, IndicesBeyondTheSetAreNeitherSetNorFound) {
    std::array<std::uint8_t, 3> bits{0, 0, 0xFF};
    setBit(std::span(bits).first(2), 16);
    EXPECT_EQ(bits, (std::array<std::uint8_t, 3>{0, 0, 0xFF}));
    // Glyph 16 would be bit 0 of the third byte, which is set in the array but lies outside the
    // two-byte span, so a lookup that ignored the span's length would return true.
    EXPECT_FALSE(testBit(std::span(bits).first(2), 16));
}

}  // namespace
}  // namespace tovan::testing
