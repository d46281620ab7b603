// A FreeType face and the library instance that opened it, held together and let go
// together on every path: the conversion's source, and the reference face of the tests that
// check fonts against FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <span>

namespace tovan {

class FreeTypeFace {
public:
    // Face `faceIndex` of the font described by `args`; get() is null when FreeType cannot
    // open it, and library() too when FreeType itself could not be set up.
    FreeTypeFace(const FT_Open_Args& args, FT_Long faceIndex) {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        if (FT_Open_Face(library_, &args, faceIndex, &face_) != 0) face_ = nullptr;
    }
    // Face `faceIndex` of the font file at `path`.
    explicit FreeTypeFace(const char* path, FT_Long faceIndex = 0) : FreeTypeFace(pathArgs(path), faceIndex) {}
    // Face `faceIndex` of the font held in `bytes`, which must outlive the face.
    explicit FreeTypeFace(std::span<const std::uint8_t> bytes, FT_Long faceIndex = 0)
        : FreeTypeFace(memoryArgs(bytes), faceIndex) {}
    ~FreeTypeFace() {
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    FT_Face get() const { return face_; }
    FT_Face operator->() const { return face_; }
    FT_Library library() const { return library_; }
    explicit operator bool() const { return face_ != nullptr; }

    // What FreeType is told to open: a file by its path, or bytes in memory.
    static FT_Open_Args pathArgs(const char* path) {
        FT_Open_Args args{};
        args.flags = FT_OPEN_PATHNAME;
        args.pathname = const_cast<char*>(path);
        return args;
    }
    static FT_Open_Args memoryArgs(std::span<const std::uint8_t> bytes) {
        FT_Open_Args args{};
        args.flags = FT_OPEN_MEMORY;
        args.memory_base = bytes.data();
        args.memory_size = static_cast<FT_Long>(bytes.size());
        return args;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace tovan
