// The modules the chart tool loads on the first step that needs one (the font converter, the
// Unicode facts): each built beside the tool and found through its run path.
#pragma once

#include <dlfcn.h>

#include <cstdint>

namespace tovan {

// Opens the module `fileName` ("tovanconvert.so"); null, with dlerror() saying why, when it
// cannot be loaded.
void* openModule(const char* fileName);

// The table of functions that module `fileName` hands out through its entry `symbol`, when
// the module loads and the table is of this build (its first member, the interface version,
// is `version`); null otherwise, with `why` saying what the loader found wrong. The module
// stays loaded until the process ends.
template <class Table>
const Table* loadModuleTable(const char* fileName, const char* symbol, std::uint32_t version, const char*& why) {
    dlerror();
    void* module = openModule(fileName);
    using Entry = const Table* (*)();
    const auto entry = module == nullptr ? nullptr : reinterpret_cast<Entry>(dlsym(module, symbol));
    const Table* table = entry == nullptr ? nullptr : entry();
    if (table != nullptr && table->interfaceVersion == version) return table;
    why = dlerror();
    if (why == nullptr) why = "it belongs to another build";
    return nullptr;
}

}  // namespace tovan
