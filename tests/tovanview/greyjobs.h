// Chart jobs in grey for the tool tests: a job the chart tool writes, with operators of the
// stream writer written in right after each page begins.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "../jobreader/dumpruns.h"
#include "jobreader/jobreader.h"

namespace tovan::testing {

// `job` with what `write` writes put in after each beginPage (from page `fromPage` on), as
// the file `path`.
inline void writeAfterEachPageBegins(const std::string& job, const std::string& path,
                                     const std::function<void(Stream*)>& write, std::size_t fromPage = 1) {
    const std::string bytes = readFile(job);
    const ReadResult read = readAllOperators(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_FALSE(read.error);
    CapturedStream s;
    write(s);
    const Bytes inserted = s.written();
    Bytes out;
    std::size_t from = 0;
    std::size_t page = 0;
    for (const Operator& op : read.operators) {
        if (op.code != 0x43 || ++page < fromPage) continue;
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(op.end()));
        out.insert(out.end(), inserted.begin(), inserted.end());
        from = op.end();
    }
    EXPECT_NE(from, 0u) << job << " has no page";
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
    writeFile(path, out);
}

// Grey levels chosen and `level` set on every page.
inline std::function<void(Stream*)> inGrey(UByte level) {
    return [level](Stream* s) { op6A(s, 1), op63_09_u8(s, level); };
}

}  // namespace tovan::testing
