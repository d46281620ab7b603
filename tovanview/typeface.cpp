// FreeType faces: opened from a file or from memory, asked for glyphs and advances.
#include "tovanview/typeface.h"

#include <atomic>
#include <mutex>

namespace tovan {

namespace {

// One FreeType library for the process. Faces may outlive any one run (an output's font
// caches keep them), so the library stays as long as the process. Opening a face, taking
// one more hold on it and letting it go change the library's (and the face's) own records:
// they happen under this lock, so that threads drawing with faces of their own may do them
// at once (cairo lets go of its hold on a face from whichever thread empties its caches).
std::mutex libraryLock;

FT_Library library() {
    static FT_Library shared = [] {
        FT_Library created = nullptr;
        return FT_Init_FreeType(&created) == 0 ? created : nullptr;
    }();
    return shared;
}

std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

}  // namespace

FaceReference::FaceReference(FT_Face face, FileBytes file) : face_(face), file_(std::move(file)) {
    const std::lock_guard<std::mutex> lock(libraryLock);
    FT_Reference_Face(face_);
}

FaceReference::~FaceReference() {
    const std::lock_guard<std::mutex> lock(libraryLock);
    FT_Done_Face(face_);
}

Typeface::Typeface(FT_Face face, FileBytes file)
    : face_(face), file_(std::move(file)), serial_(nextSerial()), loads_(static_cast<std::size_t>(face->num_glyphs), 0) {}

// The face goes first, the bytes it reads after it.
Typeface::~Typeface() {
    const std::lock_guard<std::mutex> lock(libraryLock);
    FT_Done_Face(face_);
}

std::unique_ptr<Typeface> Typeface::adopt(FT_Error error, FT_Face face, FileBytes file, const std::string& what,
                                          std::string& message) {
    if (error != 0 || face == nullptr) {
        const char* reason = FT_Error_String(error);
        message = "FreeType cannot open " + what + (reason != nullptr ? std::string(": ") + reason : std::string());
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face) || face->num_glyphs <= 0) {
        const std::lock_guard<std::mutex> lock(libraryLock);
        FT_Done_Face(face);
        message = what + " has no outlines to draw";
        return nullptr;
    }
    // A face without a Unicode map is read through the map it has.
    if (face->charmap == nullptr && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    return std::unique_ptr<Typeface>(new Typeface(face, std::move(file)));
}

std::unique_ptr<Typeface> Typeface::open(const std::string& path, int index, std::string& message) {
    if (library() == nullptr) {
        message = "FreeType cannot be set up";
        return nullptr;
    }
    FT_Face face = nullptr;
    FT_Error error = 0;
    {
        const std::lock_guard<std::mutex> lock(libraryLock);
        error = FT_New_Face(library(), path.c_str(), index, &face);
    }
    std::unique_ptr<Typeface> typeface = adopt(error, face, nullptr, path, message);
    if (typeface) typeface->path_ = path;
    return typeface;
}

std::unique_ptr<Typeface> Typeface::open(std::vector<std::uint8_t> file, std::string& message) {
    if (library() == nullptr) {
        message = "FreeType cannot be set up";
        return nullptr;
    }
    // FreeType reads the bytes for as long as the face lives; they go with it.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(file));
    FT_Face face = nullptr;
    FT_Error error = 0;
    {
        const std::lock_guard<std::mutex> lock(libraryLock);
        error = FT_New_Memory_Face(library(), bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &face);
    }
    return adopt(error, face, std::move(bytes), "the rebuilt font", message);
}

std::string Typeface::familyName() const { return face_->family_name != nullptr ? face_->family_name : ""; }
bool Typeface::bold() const { return (face_->style_flags & FT_STYLE_FLAG_BOLD) != 0; }
bool Typeface::fixedPitch() const { return FT_IS_FIXED_WIDTH(face_); }

std::uint32_t Typeface::glyphOf(std::uint32_t code) const { return FT_Get_Char_Index(face_, code); }

bool Typeface::load(std::uint32_t glyph) const {
    const bool loads = FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
    loads_[glyph] = loads ? 1 : 2;
    return loads;
}

bool Typeface::drawable(std::uint32_t glyph) const {
    if (glyph >= loads_.size()) return false;
    return loads_[glyph] == 0 ? load(glyph) : loads_[glyph] == 1;
}

double Typeface::advanceOf(std::uint32_t glyph) const {
    // The advance needs the glyph loaded, which also tells whether it loads at all.
    if (glyph >= loads_.size() || loads_[glyph] == 2 || face_->units_per_EM == 0 || !load(glyph)) return 0;
    return static_cast<double>(face_->glyph->advance.x) / face_->units_per_EM;
}

void Typeface::setVerticalForms(std::span<const GlyphPair> pairs) {
    verticalForms_.clear();
    for (const GlyphPair& pair : pairs) {
        if (pair.glyph < loads_.size() && pair.substitute < loads_.size()) {
            verticalForms_.emplace(pair.glyph, pair.substitute);
        }
    }
}

std::uint32_t Typeface::verticalFormOf(std::uint32_t glyph) const {
    const auto it = verticalForms_.find(glyph);
    return it != verticalForms_.end() ? it->second : glyph;
}

}  // namespace tovan
