// Tables of writer cases: a name, what to write into a fresh stream, and the exact bytes
// it must produce with no stream error.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "support/capture.h"

namespace tovan::testing {

struct WriteCase {
    const char* name;
    std::function<void(Stream*)> write;
    Bytes expected;
};

inline void expectWrites(std::initializer_list<WriteCase> cases) {
    for (const auto& c : cases) {
        CapturedStream s;
        c.write(s);
        EXPECT_EQ(s.written(), c.expected) << c.name;
        EXPECT_EQ(s.get()->errorCode, EStreamNoError) << c.name;
    }
}

}  // namespace tovan::testing
