// The faces that text is drawn in: a font rebuilt from the bytes a job downloaded, or an
// installed font standing in for a printer-resident one. Each is a FreeType face that the
// renderer asks for glyphs and an output draws with; an output that keeps a face beyond
// the run holds a reference, which keeps a rebuilt font's bytes as well. A face is used by
// one thread at a time; faces used on different threads may be opened and let go at once.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "jobreader/fontheader.h"

namespace tovan {

using FileBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// One more hold on a FreeType face, and on the bytes it reads, released when this goes.
class FaceReference {
public:
    FaceReference(FT_Face face, FileBytes file);
    ~FaceReference();
    FaceReference(const FaceReference&) = delete;
    FaceReference& operator=(const FaceReference&) = delete;
    FT_Face face() const { return face_; }

private:
    FT_Face face_;
    FileBytes file_;
};

class Typeface {
public:
    // An installed font file (face `index` of it), or a font file in memory; null with a
    // message when FreeType cannot open it or it has no scalable outlines.
    static std::unique_ptr<Typeface> open(const std::string& path, int index, std::string& message);
    static std::unique_ptr<Typeface> open(std::vector<std::uint8_t> file, std::string& message);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    FT_Face face() const { return face_; }
    std::unique_ptr<FaceReference> reference() const { return std::make_unique<FaceReference>(face_, file_); }
    // Different for every face opened in this process, for caches kept by face.
    std::uint64_t serial() const { return serial_; }
    // The installed font file it was opened from; empty for a font in memory.
    const std::string& path() const { return path_; }
    std::string familyName() const;
    bool bold() const;
    bool fixedPitch() const;

    // The glyph the face's character map gives the code; 0, the font's own "no character"
    // glyph, when it gives none.
    std::uint32_t glyphOf(std::uint32_t code) const;
    // Whether the glyph loads (an outline, or none): a glyph that does not is never drawn.
    bool drawable(std::uint32_t glyph) const;
    // The glyph's horizontal advance, in ems (0 for a glyph that does not load).
    double advanceOf(std::uint32_t glyph) const;

    // Vertical forms: for a glyph, the glyph drawn in its place in vertical writing. The
    // first pair of a glyph counts; pairs naming a glyph the face does not have are left out.
    void setVerticalForms(std::span<const GlyphPair> pairs);
    bool hasVerticalForms() const { return !verticalForms_.empty(); }
    std::uint32_t verticalFormOf(std::uint32_t glyph) const;

private:
    Typeface(FT_Face face, FileBytes file);
    // Loads the glyph unscaled into the face's slot and notes whether it loads.
    bool load(std::uint32_t glyph) const;
    static std::unique_ptr<Typeface> adopt(FT_Error error, FT_Face face, FileBytes file, const std::string& what,
                                           std::string& message);

    FT_Face face_;
    FileBytes file_;  // what FreeType reads, for a font in memory
    std::string path_;
    std::uint64_t serial_;
    std::unordered_map<std::uint32_t, std::uint32_t> verticalForms_;
    mutable std::vector<std::uint8_t> loads_;  // per glyph: 0 not tried, 1 loads, 2 does not
};

}  // namespace tovan
