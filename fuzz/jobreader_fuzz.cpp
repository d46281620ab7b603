// Fuzzing of the job reader and everything that reads job bytes after it: any bytes,
// read as a job and as a bare token stream, whole or in blocks, must end in a clean fault
// or a clean read, the same either way;
// the fonts found are decoded and rebuilt, and the listing's and summary's views are
// formed, without a crash, a leak or a read outside the bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "jobreader/jobreader.h"
#include "tovandump/listing.h"
#include "tovandump/summary.h"

namespace {

void readAs(std::span<const std::uint8_t> bytes, tovan::ReadMode mode, std::FILE* sink) {
    tovan::Listing listing(sink, false);
    const tovan::JobError listed = tovan::readJob(bytes, listing, mode);
    (void)listing.finish();
    tovan::Summary summary(true);
    const tovan::JobError summed = tovan::readJob(bytes, summary, mode);
    (void)summary.finish();
    // The reader is deterministic: both consumers saw the same operators and fault.
    if (listed.fault != summed.fault || listed.offset != summed.offset) __builtin_trap();
    if (listed && listed.offset > bytes.size()) __builtin_trap();
    // Read in blocks of a few bytes, the job gives the same fault at the same offset.
    struct Nothing : tovan::JobConsumer {
        void operation(const tovan::Operator&) override {}
    } nothing;
    std::size_t available = std::min<std::size_t>(7, bytes.size());
    const tovan::JobError blocks = tovan::readJob(
        bytes, available, [&] { return available = std::min(available + 7, bytes.size()); }, nothing, mode);
    if (blocks.fault != listed.fault || blocks.offset != listed.offset) __builtin_trap();
    summary.print(sink, bytes.size());
    for (const tovan::DownloadedFont& font : summary.fonts().fonts()) {
        std::vector<std::uint8_t> file;
        (void)tovan::rebuildFont(font, file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    const std::span<const std::uint8_t> bytes(data, size);
    readAs(bytes, tovan::ReadMode::job, sink);
    readAs(bytes, tovan::ReadMode::tokens, sink);
    return 0;
}
