// HarfBuzz as the reference for vertical forms: the glyph it sets for each glyph of a font
// alone in vertical text with no substituting feature but vert on.
#pragma once

#include <hb-ot.h>
#include <hb.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace tovan::testing {

using GlyphPairs = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// The glyph that HarfBuzz sets for a lone glyph in vertical text with no feature but vert:
// the font's "characters" are its glyph indices, so that a buffer of one index shapes that
// glyph alone, with no character properties that could change it on the way.
class VerticalShaper {
public:
    explicit VerticalShaper(const char* path)
        : blob_(hb_blob_create_from_file(path)), face_(hb_face_create(blob_, 0)), parent_(hb_font_create(face_)),
          font_(hb_font_create_sub_font(parent_)), funcs_(hb_font_funcs_create()), buffer_(hb_buffer_create()) {
        hb_font_funcs_set_nominal_glyph_func(funcs_, &glyphItself, nullptr, nullptr);
        hb_font_set_funcs(font_, funcs_, nullptr, nullptr);
        // Every feature a text engine turns on by itself that substitutes glyphs, off.
        for (const char* tag : {"ccmp", "locl", "rvrn", "rlig", "rclt", "calt", "clig", "liga", "vrt2"}) {
            features_.push_back(hb_feature_t{hb_tag_from_string(tag, 4), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
        }
        features_.push_back(hb_feature_t{HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    }
    ~VerticalShaper() {
        hb_buffer_destroy(buffer_);
        hb_font_funcs_destroy(funcs_);
        hb_font_destroy(font_);
        hb_font_destroy(parent_);
        hb_face_destroy(face_);
        hb_blob_destroy(blob_);
    }
    VerticalShaper(const VerticalShaper&) = delete;
    VerticalShaper& operator=(const VerticalShaper&) = delete;

    unsigned glyphCount() const { return hb_face_get_glyph_count(face_); }

    hb_codepoint_t shape(hb_codepoint_t glyph) {
        hb_buffer_clear_contents(buffer_);
        hb_buffer_set_unicode_funcs(buffer_, hb_unicode_funcs_get_empty());
        hb_buffer_set_flags(buffer_, HB_BUFFER_FLAG_PRESERVE_DEFAULT_IGNORABLES);
        hb_buffer_add(buffer_, glyph, 0);
        hb_buffer_set_content_type(buffer_, HB_BUFFER_CONTENT_TYPE_UNICODE);
        hb_buffer_set_direction(buffer_, HB_DIRECTION_TTB);
        hb_buffer_set_script(buffer_, HB_SCRIPT_HAN);
        hb_shape(font_, buffer_, features_.data(), static_cast<unsigned>(features_.size()));
        unsigned length = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &length);
        return length == 1 ? info[0].codepoint : glyph;  // a buffer of any other length changes nothing
    }

private:
    static hb_bool_t glyphItself(hb_font_t*, void*, hb_codepoint_t character, hb_codepoint_t* glyph, void*) {
        *glyph = character;
        return true;
    }

    hb_blob_t* blob_;
    hb_face_t* face_;
    hb_font_t* parent_;
    hb_font_t* font_;
    hb_font_funcs_t* funcs_;
    hb_buffer_t* buffer_;
    std::vector<hb_feature_t> features_;
};

// The pairs HarfBuzz gives: each glyph whose vertical form differs from it, when both lie
// within the font.
inline GlyphPairs harfBuzzVerticalPairs(const char* path) {
    VerticalShaper shaper(path);
    GlyphPairs pairs;
    for (hb_codepoint_t glyph = 0; glyph < shaper.glyphCount(); ++glyph) {
        const hb_codepoint_t form = shaper.shape(glyph);
        if (form != glyph && form < shaper.glyphCount()) {
            pairs.emplace_back(static_cast<std::uint16_t>(glyph), static_cast<std::uint16_t>(form));
        }
    }
    return pairs;
}

}  // namespace tovan::testing
