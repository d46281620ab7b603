// The fonts a job's text is drawn in, by the name selectFont gives. A name under which the
// job downloaded a font stands for that font, rebuilt from the job's bytes with every
// character downloaded so far (and rebuilt again when more arrive); any other name is a
// printer-resident font, drawn with the installed font that fontconfig matches to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "jobreader/jobreader.h"
#include "tovanview/printedcharacters.h"
#include "tovanview/typeface.h"

namespace tovan {

struct FontChoice {
    const Typeface* typeface = nullptr;  // null when no font can stand for the name
    bool downloaded = false;
    // Of a downloaded font with a typeface: what its codes print, and where.
    const PrintedCharacters* characters = nullptr;
    // Of a resident font that no installed font stands in for: the name of the installed font
    // that draws it all the same (fontconfig's default); empty otherwise.
    std::string_view otherFont = {};
};

class FontBook {
public:
    // Operators that download fonts: their headers and characters are gathered here.
    static bool downloads(std::uint8_t code);
    void collect(const Operator& op) { collector_.operation(op); }

    // The font for a name; a downloaded font that cannot be rebuilt or opened is a fault of
    // the job (fault()), and so is its font data when it does not hold together.
    FontChoice find(const std::string& name);
    // Why a resident font has no typeface, for the message that says so.
    const std::string& missingReason(const std::string& name) const;

    const JobError& fault();
    // After the last operator: font data left open is a fault too.
    JobError finish();

private:
    struct Rebuilt {
        std::unique_ptr<Typeface> typeface;
        std::unique_ptr<PrintedCharacters> characters;
        std::size_t headerOffset = 0;  // of the header it was built from
        std::size_t recordCount = 0;   // of the characters it holds
    };
    struct Resident {
        std::unique_ptr<Typeface> typeface;
        std::string missing;    // why there is none
        std::string otherFont;  // FontChoice::otherFont
    };
    const Rebuilt* rebuilt(const DownloadedFont& font);

    FontCollector collector_;
    std::map<std::string, Rebuilt> rebuilt_;
    std::map<std::string, Resident> resident_;
    JobError fault_;
};

}  // namespace tovan
