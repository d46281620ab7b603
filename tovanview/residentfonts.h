// Printer-resident fonts, drawn with installed fonts found through fontconfig. A resident
// font is named by 16 bytes padded with spaces ("Courier         ", "Courier       Bd"):
// a name ending in "Bd" asks for the bold face of the family before it. Fontconfig is asked
// for that family first, so that its rules give the metric-compatible family where one is
// installed (Liberation Mono or Nimbus Mono PS for Courier). When what it gives does not fit
// (not a bold face when bold is asked, or not monospaced for the Courier names), the family
// is asked for together with its generic kind, monospaced for Courier: a monospaced font,
// bold for "Bd", whatever the machine has.
#pragma once

#include <string>
#include <string_view>

namespace tovan {

struct ResidentStyle {
    std::string family;   // the family the name names; empty when it is not printable text
    std::string generic;  // the kind of font that stands in when the family's match does not fit
    bool bold = false;
    bool monospaced = false;
};

ResidentStyle residentStyleOf(std::string_view name);

struct InstalledFont {
    std::string path;
    int index = 0;  // the face within the file
    std::string name;  // its full name, as "DejaVu Sans Bold"
    // Whether it stands in for the family: it is of that family, or of one that fontconfig's
    // rules give that family in particular (Liberation Mono for Courier, a monospaced font
    // for a family they know as monospaced). Otherwise it is only what fontconfig gives any
    // name it does not know.
    bool standsIn = false;
};

// The installed font that fontconfig matches to the named family, or to the whole style
// when that one does not fit; false when it finds none.
bool findInstalledFont(const ResidentStyle& style, InstalledFont& font);

}  // namespace tovan
