// The metrics file a Type 1 font is read with: the AFM file of the same name beside it. The
// conversion attaches it, and the chart tool keeps the run's output off it as it keeps it
// off the font; both find it here, without FreeType.
#pragma once

#include <sys/stat.h>

#include <string>

namespace tovan {

// The metrics file of the Type 1 font at `path`: the same name with the extension .afm,
// when that file exists; empty otherwise.
inline std::string afmFileBeside(const char* path) {
    std::string afm(path);
    const std::size_t slash = afm.rfind('/');
    const std::size_t dot = afm.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    afm.replace(dot, std::string::npos, ".afm");
    struct stat status {};
    return stat(afm.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? afm : std::string();
}

}  // namespace tovan
