// Run-length packing of raster rows. One routine cuts a row into runs and accounts
// for them; writing the row and measuring it differ only in what they do with a unit.
#include "streamwriter/packing.h"

namespace tovan {

namespace {

// The longest literal or repeat run.
constexpr std::int32_t longestRun = 127;

// A run of the row: `count` bytes from `start`, either copied (literal) or one byte
// repeated. `cutByRowEnd` is set when the end of the row stopped the run before it
// reached its longest; the padding unit is then counted together with it.
struct Run {
    std::int32_t start;
    std::int32_t count;
    bool repeat;
    bool cutByRowEnd;
};

// Cuts the run that starts at `start`. Two equal neighbours always start a repeat run,
// so a literal gives back its last byte when that byte equals the one after it.
Run cutRun(const std::uint8_t* row, std::int32_t length, std::int32_t start) {
    if (start == length - 1) return {start, 1, false, true};
    Run run{start, 2, row[start] == row[start + 1], false};
    auto next = [&] { return run.start + run.count; };
    if (run.repeat) {
        while (run.count < longestRun && next() < length && row[next()] == row[start]) ++run.count;
    } else {
        while (run.count < longestRun && next() < length) {
            if (row[next() - 1] == row[next()]) {
                --run.count;
                return run;
            }
            ++run.count;
        }
    }
    run.cutByRowEnd = next() == length && run.count < longestRun;
    return run;
}

// One packed unit: its header byte, then `count` bytes from `bytes`.
struct Unit {
    std::uint8_t header;
    const std::uint8_t* bytes;
    std::uint32_t count;

    std::uint32_t size() const { return 1 + count; }
};

Unit unitOf(const std::uint8_t* row, const Run& run) {
    if (run.repeat) return {static_cast<std::uint8_t>(1 - run.count), row + run.start, 1};
    return {static_cast<std::uint8_t>(run.count - 1), row + run.start, static_cast<std::uint32_t>(run.count)};
}

constexpr std::uint8_t zeroByte = 0;

// Packs the row, handing each unit to `emit` as long as the total stays below a
// non-zero maximumSize; see writePackedRow for the rule.
template <class Emit>
void packRow(const std::uint8_t* row, std::int32_t length, std::uint32_t maximumSize, std::uint32_t* total,
             Emit emit) {
    *total = 0;
    if (length <= 0) return;
    const std::int32_t padBytes = length % 4 == 0 ? 0 : 4 - length % 4;
    const Unit padding{static_cast<std::uint8_t>(1 - padBytes), &zeroByte, 1};
    bool paddingCounted = padBytes == 0;
    for (std::int32_t start = 0; start < length;) {
        const Run run = cutRun(row, length, start);
        const Unit unit = unitOf(row, run);
        *total += unit.size();
        if (run.cutByRowEnd && !paddingCounted) {
            *total += padding.size();
            paddingCounted = true;
        }
        if (maximumSize != 0 && *total >= maximumSize) {
            *total = 0;
            return;
        }
        emit(unit);
        start += run.count;
    }
    // A last run of exactly the longest length leaves the padding to be counted here,
    // with no test of its own.
    if (padBytes != 0) {
        if (!paddingCounted) *total += padding.size();
        emit(padding);
    }
}

}  // namespace

void packedRowSize(const std::uint8_t* row, std::int32_t length, std::uint32_t* total) {
    packRow(row, length, 0, total, [](const Unit&) {});
}

void writePackedRow(Stream* stream, std::uint32_t maximumSize, const std::uint8_t* row, std::int32_t length,
                    std::uint32_t* total) {
    packRow(row, length, maximumSize, total, [stream](const Unit& unit) {
        writeRawByte(stream, unit.header);
        writeRawBytes(stream, unit.bytes, unit.count);
    });
}

}  // namespace tovan
