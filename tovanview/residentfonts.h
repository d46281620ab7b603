// Printer-resident fonts, drawn with installed fonts found through fontconfig. A resident
// font is named by 16 bytes padded with spaces ("Courier         ", "Courier       Bd"):
// a name ending in "Bd" asks for the bold face of the family before it, and the Courier
// names for a monospaced font, whatever the machine has in its place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovan {

struct ResidentStyle {
    std::vector<std::string> families;  // in the order asked for
    bool bold = false;
    bool monospaced = false;
};

ResidentStyle residentStyleOf(std::string_view name);

struct InstalledFont {
    std::string path;
    int index = 0;  // the face within the file
};

// The installed font that fontconfig matches to the style; false when it finds none.
bool findInstalledFont(const ResidentStyle& style, InstalledFont& font);

}  // namespace tovan
