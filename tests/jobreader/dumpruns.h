// Running the chart tool and tovandump on job files for the tool tests: jobs the chart
// tool writes, jobs with a downloaded font, and the console text as lines.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fontjob.h"
#include "support/tool.h"

namespace tovan::testing {

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A chart job written by the tool itself.
inline std::string chartJob(const ScratchDir& dir, std::vector<std::string> args) {
    const std::string path = dir.file("chart.job");
    args.insert(args.begin(), {"-o", path});
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return path;
}

inline void writeRawText(CapturedStream& s, std::string_view text) {
    writeRawBytes(s, reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size()));
}

// A job's opening up to its session's begin (600 units to the inch), and its closing.
inline void openSessionJob(CapturedStream& s) {
    writeRawText(s, jobEscape);
    writeRawText(s, languageSwitchLine);
    writeStreamHeader(s, 2, 0, nullptr, 0);
    beginSession_8F(s, 600, 600, 0, 3);
}
inline void closeSessionJob(CapturedStream& s) {
    endSession(s);
    writeRawText(s, jobEscape);
}

// A job holding a session with the outline font downloaded under "Sample" (codes 0x20-0x43).
inline Bytes fontJob(const Bytes& source) {
    MemoryFont font(source);
    TrueTypeSession library;
    const Bytes download = library.download(font, "Sample", 0x20, 0x43);
    CapturedStream s;
    openSessionJob(s);
    writeRawBytes(s, download.data(), static_cast<std::uint32_t>(download.size()));
    closeSessionJob(s);
    return s.written();
}

}  // namespace tovan::testing
