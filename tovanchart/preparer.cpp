// Loading the converter module with the dynamic loader.
#include "tovanchart/preparer.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tovan {

namespace {

// The module by its name, as the dynamic loader finds it through the run path of the program.
// A loader that interposes dlopen (a sanitizer's runtime) searches the run path of its own
// library instead, so the program's search folders are also tried one by one.
void* openModule() {
    if (void* module = dlopen(fontPreparerModule, RTLD_NOW | RTLD_LOCAL)) return module;
    void* program = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (program == nullptr || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) return nullptr;
    std::vector<unsigned char> storage(size.dls_size);
    auto* folders = reinterpret_cast<Dl_serinfo*>(storage.data());
    folders->dls_size = size.dls_size;
    folders->dls_cnt = size.dls_cnt;
    if (dlinfo(program, RTLD_DI_SERINFO, folders) != 0) return nullptr;
    for (unsigned i = 0; i < folders->dls_cnt; ++i) {
        const std::string path = std::string(folders->dls_serpath[i].dls_name) + "/" + fontPreparerModule;
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    }
    return nullptr;
}

}  // namespace

const FontPreparer* loadFontPreparer(const char* fontName) {
    static const FontPreparer* loaded = nullptr;
    if (loaded != nullptr) return loaded;
    // Kept loaded until the process ends: the converted font's block is the only thing it hands out.
    dlerror();
    void* module = openModule();
    const auto entry = module == nullptr ? nullptr : reinterpret_cast<FontPreparerEntry>(dlsym(module, fontPreparerSymbol));
    const FontPreparer* preparer = entry == nullptr ? nullptr : entry();
    if (preparer == nullptr || preparer->interfaceVersion != fontPreparerInterface) {
        const char* reason = dlerror();
        std::fprintf(stderr, "client: %s needs the font converter %s, which cannot be loaded: %s\n", fontName,
                     fontPreparerModule, reason != nullptr ? reason : "it belongs to another build");
        return nullptr;
    }
    loaded = preparer;
    return loaded;
}

}  // namespace tovan
