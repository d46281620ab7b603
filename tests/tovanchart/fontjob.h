// Helpers for runs of the tool with a TrueType font: font files written for a run, a
// reading of a font file's tables, the job read back into operators, and the bytes a run
// must have written up to a library failure, replayed in-process through the library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tovanchart/chart.h"
#include "tovanchart/truetypefont.h"
#include "support/capture.h"
#include "support/job_records.h"
#include "support/tool.h"
#include "truetype/downloads.h"

namespace tovan::testing {

inline const std::string escape = "\x1b%-12345X";
inline const std::string jobOpening = escape + "@QEM ENTER LANGUAGE=TOVAN\n" + ") ZV-TOVAN;2;0;Comment" +
                                      "TOVAN character chart, tovanchart V2.0 job" + std::string(1, '\0') + "\n";
inline const std::string done = "\nDONE\n\n";

inline constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline std::string toString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// `text` with every `word` in it replaced by `by`: an expected console line's FONT by a path.
inline std::string replaceAll(std::string text, const std::string& word, const std::string& by) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The tables of a font file, read the simple way (the fonts here are trusted).
struct FontTablesOf {
    Bytes bytes;
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> tables;  // tag: offset, length

    explicit FontTablesOf(Bytes file) : bytes(std::move(file)) {
        const std::uint16_t count = u16(4);
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::size_t entry = 12 + 16u * i;
            tables[std::string(bytes.begin() + static_cast<std::ptrdiff_t>(entry),
                               bytes.begin() + static_cast<std::ptrdiff_t>(entry + 4))] = {u32(entry + 8), u32(entry + 12)};
        }
    }
    std::uint16_t u16(std::size_t at) const { return peek16(bytes.data(), at); }
    std::uint32_t u32(std::size_t at) const { return std::uint32_t{u16(at)} << 16 | u16(at + 2); }
    bool has(const std::string& tag) const { return tables.count(tag) != 0; }
    std::uint32_t offset(const std::string& tag) const { return tables.at(tag).first; }
    Bytes table(const std::string& tag) const {
        const auto [at, length] = tables.at(tag);
        return Bytes(bytes.begin() + at, bytes.begin() + at + length);
    }
};

// A job read back: the whole file, and the operators between the opening and the closing
// escape (or the end of the file, when the run stopped before closing the job).
struct ReadJob {
    std::string bytes;
    std::vector<ReadOperator> operators;
    std::string error;
    bool closed = false;
};

inline ReadJob readJob(const std::string& path) {
    ReadJob job{readFile(path), {}, {}, false};
    if (job.bytes.compare(0, jobOpening.size(), jobOpening) != 0) {
        job.error = "no job opening";
        return job;
    }
    std::size_t end = job.bytes.size();
    job.closed = end >= jobOpening.size() + escape.size() && job.bytes.compare(end - escape.size(), escape.size(), escape) == 0;
    if (job.closed) end -= escape.size();
    const ReadStream read = readTokens(Bytes(job.bytes.begin() + static_cast<std::ptrdiff_t>(jobOpening.size()),
                                             job.bytes.begin() + static_cast<std::ptrdiff_t>(end)));
    job.operators = read.operators;
    job.error = read.error;
    return job;
}

inline std::string textOf(const ReadValue* value) {
    std::string text;
    if (value != nullptr)
        for (const double n : value->numbers) text.push_back(static_cast<char>(static_cast<std::uint32_t>(n)));
    return text;
}

inline std::uint16_t codeOf(const ReadOperator& character) {
    return static_cast<std::uint16_t>(character.find(0xA2)->numbers.at(0));
}

// The library set up in-process with the tool's own callbacks, for replaying a run.
class InProcessLibrary {
public:
    InProcessLibrary() { EXPECT_TRUE(tovanttlib_Initialize(&clientAlloc, &clientFree)); }
    ~InProcessLibrary() { tovanttlib_Terminate(); }
    InProcessLibrary(const InProcessLibrary&) = delete;
    InProcessLibrary& operator=(const InProcessLibrary&) = delete;
};

// What the stream of a run with this font holds when its download fails: the opening, the
// session's begin, and everything the library wrote up to its failure, flushed.
inline std::string jobUpToDownloadFailure(const Bytes& font, const std::string& fontName, std::uint16_t firstCode,
                                          std::uint16_t lastCode) {
    InProcessLibrary library;
    MemoryFont memory(font);
    FontInfo info{};
    EXPECT_TRUE(memory.registerFont(info));
    CapturedStream stream;
    beginChartSession(stream);
    if (tovanttlib_DownloadHeader(stream, info.fontHandle, fontName.c_str())) {
        EXPECT_FALSE(tovanttlib_DownloadCharacter(stream, info.fontHandle, fontName.c_str(), firstCode, lastCode));
    }
    return jobOpening + toString(stream.written());
}

}  // namespace tovan::testing
