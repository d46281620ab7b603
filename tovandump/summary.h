// The summary view: the job's size and header line, its pages, its operators by count,
// and each downloaded font with its mapping, code count, characters, glyphs and bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "jobreader/jobreader.h"

namespace tovan {

class Summary : public JobConsumer {
public:
    // With `keepCharacters` the fonts can be rebuilt afterwards; the summary alone only counts.
    explicit Summary(bool keepCharacters = false)
        : fonts_(keepCharacters ? FontCollector::Keep::characters : FontCollector::Keep::countsOnly) {}

    void header(const StreamHeader& header) override { header_ = header; }
    void operation(const Operator& op) override {
        ++counts_[op.code];
        fonts_.operation(op);
    }
    // The font collector's first fault, after the last operator.
    JobError finish() { return fonts_.finish(); }
    void print(std::FILE* out, std::size_t jobSize) const;

    const FontCollector& fonts() const { return fonts_; }

private:
    StreamHeader header_;
    std::array<std::uint64_t, 256> counts_{};
    FontCollector fonts_;
};

}  // namespace tovan
