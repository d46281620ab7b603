// The 255 font handles of a process: this test uses them all up, so it runs in an
// executable of its own. Failed registrations that got as far as their record use up a
// handle too, and neither removal nor a new initialisation gives any back.
#include <gtest/gtest.h>

#include "libraryfixture.h"

namespace tovan::testing {
namespace {

using HandleLimit = LibraryTest;

TEST_F(HandleLimit, The255thHandleIsTheLastOfTheProcess) {
    ASSERT_EQ(libraryState.handleCounter, 0) << "this test must be the first to register in its process";
    MemoryFont good(minimalFont());
    SfntBuilder broken = minimalFont();
    broken.set("OS/2", os2Table(9));
    MemoryFont bad(broken);

    FontInfo info{};
    for (int handle = 1; handle <= 255; ++handle) {
        if (handle % 5 == 0) {
            // A refusal after the record was made: its handle is gone.
            EXPECT_FALSE(bad.registerFont(info));
            EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFont);
            continue;
        }
        ASSERT_TRUE(good.registerFont(info)) << handle;
        EXPECT_EQ(info.fontHandle, handle);
        if (handle % 2 == 0) {
            ASSERT_TRUE(tovanttlib_RemoveFont(info.fontHandle));
        }
        if (handle == 100) {
            ASSERT_TRUE(tovanttlib_Terminate());
            ASSERT_TRUE(tovanttlib_Initialize(Ledger::alloc, Ledger::free));
        }
    }
    ASSERT_NE(findFontRecord(253), nullptr);

    EXPECT_FALSE(good.registerFont(info));
    EXPECT_EQ(tovanttlib_GetLastError(), EOutOfFontHandles);
    // The handle check comes before the argument checks, after the sequence check.
    EXPECT_FALSE(tovanttlib_RegisterFont(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(tovanttlib_GetLastError(), EOutOfFontHandles);

    ASSERT_TRUE(tovanttlib_Terminate());
    EXPECT_FALSE(good.registerFont(info));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidCallSequence);
    ASSERT_TRUE(tovanttlib_Initialize(Ledger::alloc, Ledger::free));
    const int seeksBefore = good.seeks;
    EXPECT_FALSE(good.registerFont(info));
    EXPECT_EQ(tovanttlib_GetLastError(), EOutOfFontHandles);
    EXPECT_EQ(good.seeks, seeksBefore);
    EXPECT_EQ(libraryState.handleCounter, 255);
}

}  // namespace
}  // namespace tovan::testing
