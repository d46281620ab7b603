// Loading the converter module with the dynamic loader.
#include "tovanchart/preparer.h"

#include <cstdio>

#include "tovanchart/module.h"

namespace tovan {

const FontPreparer* loadFontPreparer(const char* fontName) {
    static const FontPreparer* loaded = nullptr;
    static bool tried = false;  // a module that cannot be loaded is said so once
    if (tried) return loaded;
    tried = true;
    const char* why = nullptr;
    const auto* preparer = loadModuleTable<FontPreparer>(fontPreparerModule, fontPreparerSymbol, fontPreparerInterface, why);
    if (preparer == nullptr) {
        std::fprintf(stderr, "client: %s needs the font converter %s, which cannot be loaded: %s\n", fontName,
                     fontPreparerModule, why);
        return nullptr;
    }
    loaded = preparer;
    return loaded;
}

}  // namespace tovan
