// Finding the typeface for a font name: downloaded fonts rebuilt, resident ones looked up.
#include "tovanview/fontbook.h"

#include <algorithm>

#include "tovanview/residentfonts.h"

namespace tovan {

// Resolves a font name to a typeface, looking first among the downloaded fonts that collector_ has
// gathered, then among the installed ones. Both kinds are cached by name; a downloaded font is
// rebuilt only when its header offset or record count differs from those of the cached build. The
// first failure stays in fault_, and from then on find gives an empty choice without looking
// anything up.
bool FontBook::downloads(std::uint8_t code) {
    return code == beginFontHeaderCode || code == fontHeaderDataCode || code == endFontHeaderCode ||
           code == beginCharactersCode || code == characterDataCode || code == endCharactersCode;
}

const JobError& FontBook::fault() {
    if (!fault_ && collector_.error()) fault_ = collector_.error();
    return fault_;
}

JobError FontBook::finish() {
    if (!fault_) fault_ = collector_.finish();
    return fault_;
}

const FontBook::Rebuilt* FontBook::rebuilt(const DownloadedFont& font) {
    // A name not seen before gets an empty entry here, whose null typeface fails the test below
    // and so leads to a build.
    Rebuilt& entry = rebuilt_[font.name];
    if (entry.typeface && entry.headerOffset == font.headerOffset && entry.recordCount == font.recordCount) {
        return &entry;
    }
    // Emptied before the build, so that a failure leaves no typeface a later call could take for a
    // good one. This also destroys the previous typeface and characters, so pointers from an
    // earlier find of this name end here.
    entry = Rebuilt{};
    std::vector<std::uint8_t> file;
    if (JobError e = rebuildFont(font, file)) {
        fault_ = std::move(e);
        return nullptr;
    }
    std::string message;
    entry.typeface = Typeface::open(std::move(file), message);
    if (!entry.typeface) {
        fault_ = JobError{JobFault::cannotRebuildFont, font.headerOffset, {},
                          "a font that FreeType opens (\"" + font.name + "\": " + message + ")"};
        return nullptr;
    }
    entry.typeface->setVerticalForms(font.header.verticalPairs);
    entry.characters = std::make_unique<PrintedCharacters>(font, static_cast<std::size_t>(entry.typeface->face()->num_glyphs));
    entry.headerOffset = font.headerOffset;
    entry.recordCount = font.recordCount;
    return &entry;
}

FontChoice FontBook::find(const std::string& name) {
    if (fault()) return {};
    const auto& fonts = collector_.fonts();
    const auto download = std::ranges::find(fonts, name, &DownloadedFont::name);
    if (download != fonts.end()) {
        const Rebuilt* entry = rebuilt(*download);
        // A broken download is still reported as downloaded and never falls back to a resident
        // font of the same name; fault_ holds the reason.
        if (entry == nullptr) return {nullptr, true};
        return {entry->typeface.get(), true, entry->characters.get()};
    }

    // A failed lookup is cached like a good one, so fontconfig is asked once for each name.
    auto [it, added] = resident_.try_emplace(name);
    Resident& entry = it->second;
    if (added) {
        InstalledFont installed;
        if (!findInstalledFont(residentStyleOf(name), installed)) {
            entry.missing = "fontconfig finds no installed font";
        } else {
            entry.typeface = Typeface::open(installed.path, installed.index, entry.missing);
            if (!installed.standsIn) entry.otherFont = installed.name;
        }
    }
    // otherFont is a view into the map's entry, which stays in place as other names are added.
    return {entry.typeface.get(), false, nullptr, entry.otherFont};
}

const std::string& FontBook::missingReason(const std::string& name) const {
    static const std::string none;
    const auto it = resident_.find(name);
    return it != resident_.end() ? it->second.missing : none;
}

}  // namespace tovan
