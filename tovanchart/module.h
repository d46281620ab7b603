// The modules the chart tool loads on the first step that needs one (the font converter, the
// Unicode facts): each built beside the tool and found through its run path.
#pragma once

namespace tovan {

// Opens the module `fileName` ("tovanconvert.so"); null, with dlerror() saying why, when it
// cannot be loaded.
void* openModule(const char* fileName);

}  // namespace tovan
