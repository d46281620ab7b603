// Loading the converter module with the dynamic loader.
#include "tovanchart/preparer.h"

#include <dlfcn.h>

#include <cstdio>

#include "tovanchart/module.h"

namespace tovan {

const FontPreparer* loadFontPreparer(const char* fontName) {
    static const FontPreparer* loaded = nullptr;
    if (loaded != nullptr) return loaded;
    // Kept loaded until the process ends: the converted font's block is the only thing it hands out.
    dlerror();
    void* module = openModule(fontPreparerModule);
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
