// Loading a module of the tool with the dynamic loader.
#include "tovanchart/module.h"

#include <dlfcn.h>

#include <string>
#include <vector>

namespace tovan {

// The module by its name, as the dynamic loader finds it through the run path of the program.
// A loader that interposes dlopen (a sanitizer's runtime) searches the run path of its own
// library instead, so the program's search folders are also tried one by one.
void* openModule(const char* fileName) {
    if (void* module = dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) return module;
    void* program = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (program == nullptr || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) return nullptr;
    std::vector<unsigned char> storage(size.dls_size);
    auto* folders = reinterpret_cast<Dl_serinfo*>(storage.data());
    folders->dls_size = size.dls_size;
    folders->dls_cnt = size.dls_cnt;
    if (dlinfo(program, RTLD_DI_SERINFO, folders) != 0) return nullptr;
    for (unsigned i = 0; i < folders->dls_cnt; ++i) {
        const std::string path = std::string(folders->dls_serpath[i].dls_name) + "/" + fileName;
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    }
    return nullptr;
}

}  // namespace tovan
