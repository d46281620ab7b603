// A test fixture that starts each test with the library initialised on a fresh memory
// ledger and ends it terminated, checking that every block given out came back.
#pragma once

#include <gtest/gtest.h>

#include "truetype/registry.h"
#include "truetype/tovanttlib.h"
#include "memoryledger.h"
#include "sfntbuilder.h"

namespace tovan::testing {

class LibraryTest : public ::testing::Test {
protected:
    using Ledger = MemoryLedger<0>;

    void SetUp() override {
        tovanttlib_Terminate();
        Ledger::reset();
        ASSERT_TRUE(tovanttlib_Initialize(Ledger::alloc, Ledger::free));
    }

    void TearDown() override {
        tovanttlib_Terminate();
        EXPECT_TRUE(Ledger::live.empty()) << Ledger::live.size() << " blocks left";
        EXPECT_EQ(Ledger::strayFrees, 0);
    }

    // Registers a font that must register and gives its handle.
    static std::uint8_t registered(MemoryFont& font) {
        FontInfo info{};
        EXPECT_TRUE(font.registerFont(info)) << "error " << tovanttlib_GetLastError();
        return info.fontHandle;
    }

    static const FontRecord* recordOf(std::uint8_t handle) { return findFontRecord(handle); }
};

}  // namespace tovan::testing
