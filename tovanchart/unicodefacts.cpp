// Loading the Unicode facts module.
#include "tovanchart/unicodefacts.h"

#include <cstdio>

#include "tovanchart/module.h"

namespace tovan {

// Gets the table of Unicode facts from its module on demand and keeps the pointer for later
// callers. A build compiled without TOVAN_UNICODE_FACTS gives up before it looks for the module.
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
    const char* why = nullptr;
    const auto* facts = loadModuleTable<UnicodeFacts>(unicodeFactsModule, unicodeFactsSymbol, unicodeFactsInterface, why);
    if (facts == nullptr) {
        std::fprintf(stderr, "client: -u needs the Unicode data of ICU in %s, which cannot be loaded: %s\n",
                     unicodeFactsModule, why);
        return nullptr;
    }
    // Just a success is remembered: after a failure the pointer stays null, so the next call
    // tries, and prints, again.
    loaded = facts;
    return loaded;
}

}  // namespace tovan
