// The default view: one line per operator with its offset, code and name, attributes
// and embedded data; font header pieces and character records decoded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "jobreader/jobreader.h"

namespace tovan {

class Listing : public JobConsumer {
public:
    Listing(std::FILE* out, bool full) : out_(out), full_(full) {}

    void header(const StreamHeader& header) override;
    void operation(const Operator& op) override;
    void closing(std::size_t offset) override;
    // Prints what is still held back (an unfinished font header). The first fault found
    // in the font data, if any.
    JobError finish();

private:
    void print(const Operator& op, const std::string& data, const std::string& note = "");
    void flushHeader();

    std::FILE* out_;
    bool full_;
    bool inHeader_ = false;
    std::uint8_t plane_ = 0;  // of the font whose characters are being sent
    std::vector<Operator> held_;  // a font header's operators, printed once it is decoded
    JobError error_;
};

}  // namespace tovan
