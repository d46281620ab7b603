// Printing of the summary.
#include "tovandump/summary.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tovan {

// Prints what was gathered while the job was read: its size and header, the pages, the operators
// by how often they occur, and a line for each downloaded font. It changes none of the counts, and
// is meant to be called once the reading is over.
void Summary::print(std::FILE* out, std::size_t jobSize) const {
    std::uint64_t total = 0;
    std::vector<std::uint8_t> codes;
    for (unsigned code = 0; code < 256; ++code) {
        total += counts_[code];
        if (counts_[code] != 0) codes.push_back(static_cast<std::uint8_t>(code));
    }
    // The codes were collected in ascending order and the sort is stable, so equal counts stay in
    // code order: 5 of 0x43, 9 of 0x50 and 5 of 0x60 are listed as 0x50, 0x43, 0x60.
    std::ranges::stable_sort(codes, [&](std::uint8_t a, std::uint8_t b) { return counts_[a] > counts_[b]; });
    std::fprintf(out, "job: %zu bytes, stream header %u;%u%s\n", jobSize, header_.firstNumber, header_.secondNumber,
                 header_.envelope ? ", in a job-language envelope" : "");
    // Pages are the count of this one operator, which is also part of the operator total.
    std::fprintf(out, "pages: %llu\n", static_cast<unsigned long long>(counts_[0x43]));
    std::fprintf(out, "operators: %llu\n", static_cast<unsigned long long>(total));
    for (const std::uint8_t code : codes) {
        const std::string name(operatorName(code));
        std::fprintf(out, "  0x%02x %-24s %10llu\n", code, name.c_str(), static_cast<unsigned long long>(counts_[code]));
    }
    std::fprintf(out, "fonts: %zu\n", fonts_.fonts().size());
    for (const DownloadedFont& f : fonts_.fonts()) {
        std::string line = "  \"" + f.name + "\": ";
        if (f.plane != 0) line += "plane " + std::to_string(f.plane) + " (" + planeCodeRange(f.plane) + "), ";
        // The descriptor is read only when a header came with the font; characters sent without
        // one are still counted below.
        if (f.hasHeader) {
            line += "mapping " + std::to_string(f.header.descriptor.mapping) + ", " +
                    std::to_string(f.header.descriptor.codeCount) + " codes, ";
        } else {
            line += "no header, ";
        }
        line += std::to_string(f.codedCharacterCount) + " characters, " + std::to_string(f.glyphCount()) +
                " glyphs, " + std::to_string(f.headerBytes + f.characterBytes) + " bytes (header " +
                std::to_string(f.headerBytes) + ", characters " + std::to_string(f.characterBytes) + ")\n";
        std::fputs(line.c_str(), out);
    }
}

}  // namespace tovan
