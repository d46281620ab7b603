// Loading the Unicode facts module.
#include "tovanchart/unicodefacts.h"

#include <dlfcn.h>

#include <cstdio>

#include "tovanchart/module.h"

namespace tovan {

bool buildHasUnicodeFacts() {
#ifdef TOVAN_UNICODE_FACTS
    return true;
#else
    return false;
#endif
}

const UnicodeFacts* loadUnicodeFacts() {
    static const UnicodeFacts* loaded = nullptr;
    if (loaded != nullptr) return loaded;
    if (!buildHasUnicodeFacts()) {
        std::fprintf(stderr, "client: this build has no Unicode data: it was built without ICU (Debian package libicu-dev)\n");
        return nullptr;
    }
    dlerror();
    void* module = openModule(unicodeFactsModule);
    const auto entry = module == nullptr ? nullptr : reinterpret_cast<UnicodeFactsEntry>(dlsym(module, unicodeFactsSymbol));
    const UnicodeFacts* facts = entry == nullptr ? nullptr : entry();
    if (facts == nullptr || facts->interfaceVersion != unicodeFactsInterface) {
        const char* reason = dlerror();
        std::fprintf(stderr, "client: -u needs the Unicode data of ICU in %s, which cannot be loaded: %s\n",
                     unicodeFactsModule, reason != nullptr ? reason : "it belongs to another build");
        return nullptr;
    }
    loaded = facts;
    return loaded;
}

}  // namespace tovan
