// Drawing with cairo. Glyphs come from the renderer's FreeType faces through cairo, unhinted,
// so that they stand where the job puts them at any resolution.
//
// Into a PDF, and into PNG images drawn smoothly, cairo draws it all: the page's user space
// is the job's page units, one scale takes them to PDF points or to pixels, boxes gather
// into one path, filled before the next text, before a box of another grey and at the end of
// the page, and glyphs are shown as text. Smooth images shade a pixel by how much of it the
// ink covers. Grey is opaque: in a PDF the source colour is the grey, and in an image the
// ink moves each pixel it covers from what was there towards the grey, as far as it covers it.
//
// Into PNG images drawn as a page printer paints them, cairo gives the outline of each glyph,
// in pixels and flattened into straight edges; each glyph and each box is then painted into
// the page by the printer's rule (pixelrule.h): every pixel it touches, in full ink of its
// grey.
#include "tovanview/cairodevice.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <vector>

#include "outputfile/outputfile.h"
#include "tovanview/pixelrule.h"
#include "tovanview/typeface.h"

namespace tovan {

namespace {

constexpr double pointsPerInch = 72;
// How far, in pixels, the straight edges of a flattened glyph outline may stray from its
// curves in images drawn by the printer's rule: as far as FreeType's own rasteriser lets
// them. Finer costs more edges to flatten and to paint for no pixel that matters.
constexpr double outlineTolerance = 1.0 / 16;

template <class T, void (*release)(T*)>
struct Releaser {
    void operator()(T* object) const { release(object); }
};
using Context = std::unique_ptr<cairo_t, Releaser<cairo_t, cairo_destroy>>;
using Surface = std::unique_ptr<cairo_surface_t, Releaser<cairo_surface_t, cairo_surface_destroy>>;
using FontFace = std::unique_ptr<cairo_font_face_t, Releaser<cairo_font_face_t, cairo_font_face_destroy>>;
using FontOptions = std::unique_ptr<cairo_font_options_t, Releaser<cairo_font_options_t, cairo_font_options_destroy>>;
using Path = std::unique_ptr<cairo_path_t, Releaser<cairo_path_t, cairo_path_destroy>>;

// The face reference a cairo font face holds, released when cairo is done with the face.
const cairo_user_data_key_t faceReferenceKey{};
void releaseFaceReference(void* reference) { delete static_cast<FaceReference*>(reference); }

// The edges of a flattened path in pixels, each of its outlines closed as a fill closes it.
void outlineOf(const cairo_path_t& path, FilledArea& area) {
    area.clear();
    DevicePoint start, current;
    for (int i = 0; i < path.num_data; i += path.data[i].header.length) {
        const cairo_path_data_t* data = &path.data[i];
        switch (data->header.type) {
            case CAIRO_PATH_MOVE_TO:
                area.addEdge(current, start);
                start = current = devicePoint(data[1].point.x, data[1].point.y);
                break;
            case CAIRO_PATH_LINE_TO: {
                const DevicePoint next = devicePoint(data[1].point.x, data[1].point.y);
                area.addEdge(current, next);
                current = next;
                break;
            }
            case CAIRO_PATH_CLOSE_PATH:
                area.addEdge(current, start);
                current = start;
                break;
            case CAIRO_PATH_CURVE_TO: break;  // none in a flattened path
        }
    }
    area.addEdge(current, start);
}

// A file that cairo writes an output into, which takes the output's name only once it is
// whole (a failed or stopped run leaves an earlier file of that name as it was), and which
// keeps the system's reason when a write fails, so that the line that says so names the file
// and the reason ("No such file or directory").
class CairoFile {
public:
    bool open(const std::string& path) {
        path_ = path;
        error_ = 0;
        if (!file_.open(path)) error_ = errno;
        return error_ == 0;
    }
    // cairo's write function, with the CairoFile as its closure.
    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<CairoFile*>(closure);
        if (self->error_ != 0 || self->file_.stream() == nullptr) return CAIRO_STATUS_WRITE_ERROR;
        if (std::fwrite(data, 1, length, self->file_.stream()) == length) return CAIRO_STATUS_SUCCESS;
        self->error_ = errno != 0 ? errno : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    // Puts the file in its place when cairo has written it all (`status`); false, the file
    // dropped, when it or a write before failed.
    bool close(cairo_status_t status) {
        if (error_ == 0 && status == CAIRO_STATUS_SUCCESS) {
            if (!file_.commit()) error_ = errno;
            return error_ == 0;
        }
        file_.discard();
        return false;
    }
    // "cannot write NAME: REASON": the system's reason, else cairo's.
    std::string failure(cairo_status_t status = CAIRO_STATUS_WRITE_ERROR) const {
        return "cannot write " + path_ + ": " + (error_ != 0 ? std::strerror(error_) : cairo_status_to_string(status));
    }

private:
    std::string path_;
    ReplacingFile file_;
    int error_ = 0;
};

class CairoDevice : public DrawingDevice {
public:
    CairoDevice(const CairoOutput& output, PageTurn turn, void* turnUser)
        : output_(output), byRule_(output.kind == OutputKind::png && !output.smooth), turn_(turn), turnUser_(turnUser) {
        options_.reset(cairo_font_options_create());
        cairo_font_options_set_hint_style(options_.get(), CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options_.get(), CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options_.get(), CAIRO_ANTIALIAS_GRAY);
    }

    bool beginPage(const PageSetup& page) override {
        page_ = page;
        const bool pdf = output_.kind == OutputKind::pdf;
        const double perInch = pdf ? pointsPerInch : output_.dpi;
        const double width = page.widthInches * perInch, height = page.heightInches * perInch;
        if (pdf) {
            if (!surface_) {
                if (overwritesJob(output_.pdfPath)) return false;
                if (!pdfFile_.open(output_.pdfPath)) return fail(pdfFile_.failure());
                surface_.reset(cairo_pdf_surface_create_for_stream(&CairoFile::write, &pdfFile_, width, height));
                if (!ready(surface_.get(), output_.pdfPath)) return false;
                cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATOR, "tovanview");
                context_.reset(cairo_create(surface_.get()));
            } else {
                cairo_pdf_surface_set_size(surface_.get(), width, height);
            }
        } else {
            const int w = static_cast<int>(std::lround(width)), h = static_cast<int>(std::lround(height));
            if (!surface_ || cairo_image_surface_get_width(surface_.get()) != w ||
                cairo_image_surface_get_height(surface_.get()) != h) {
                context_.reset();
                surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
                if (!ready(surface_.get(), "a page image")) return false;
                context_.reset(cairo_create(surface_.get()));
            }
            // The page is one channel, written as a gray image: full for the paper, and the
            // ink clears it as far as it covers each pixel. A third of the bytes of colour
            // to compress, and the image is written three times as fast.
            cairo_identity_matrix(context_.get());
            cairo_set_operator(context_.get(), CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgba(context_.get(), 0, 0, 0, 1);
            cairo_paint(context_.get());
            cairo_set_operator(context_.get(), CAIRO_OPERATOR_CLEAR);  // black ink
            // Painted by the printer's rule, the pixels are written in place from here on.
            if (byRule_) cairo_surface_flush(surface_.get());
        }
        cairo_t* cr = context_.get();
        cairo_identity_matrix(cr);
        // By the printer's rule, cairo works in pixels: the rule needs glyph outlines in them.
        if (!byRule_) cairo_scale(cr, perInch / page.unitsPerInchX, perInch / page.unitsPerInchY);
        if (pdf) cairo_set_source_rgb(cr, 0, 0, 0);
        grey_ = black;
        cairo_set_font_options(cr, options_.get());
        cairo_set_tolerance(cr, byRule_ ? outlineTolerance : 0.1);
        return ready(context_.get());
    }

    void fillBox(const PageBox& box) override {
        if (byRule_) {
            paintBox(devicePoint(pixelsX(box.left), pixelsY(box.top)), devicePoint(pixelsX(box.right), pixelsY(box.bottom)),
                     pageImage(box.grey));
            return;
        }
        paintIn(box.grey);
        cairo_rectangle(context_.get(), box.left, box.top, box.right - box.left, box.bottom - box.top);
        boxes_ = true;
    }

    void drawGlyphs(const GlyphRun& run) override {
        if (byRule_) return paintGlyphs(run);
        fillBoxes();
        paintIn(run.grey);
        glyphs_.clear();
        zeros_.clear();
        for (const PlacedGlyph& g : run.glyphs) {
            (output_.kind == OutputKind::pdf && g.index == 0 ? zeros_ : glyphs_).push_back({g.index, g.x, g.y});
        }
        // In a PDF, cairo gives glyph 0 a character code for which the file states no width
        // once the font has letters in its Latin subset, so that a reader draws the glyphs
        // after it too far left. Drawn through a face of its own, whose Latin subset stays
        // empty, it gets a code with a width.
        show(run, FaceUse::text, glyphs_);
        show(run, FaceUse::glyphZero, zeros_);
    }

    bool endPage() override {
        fillBoxes();
        if (!failure_.empty() || !ready(context_.get())) return false;
        if (output_.kind == OutputKind::pdf) {
            cairo_show_page(context_.get());
            return ready(context_.get()) && ready(surface_.get(), output_.pdfPath);
        }
        if (byRule_) {
            cairo_surface_mark_dirty(surface_.get());
        } else {
            cairo_surface_flush(surface_.get());
        }
        // The image is made while other threads draw other pages; its file is written in the
        // turn of its page.
        const std::string path = outputNameOf(output_.pngName, page_.number);
        image_.clear();
        const cairo_status_t made = cairo_surface_write_to_png_stream(surface_.get(), &appendImage, &image_);
        if (made != CAIRO_STATUS_SUCCESS) return fail("cannot write " + path + ": " + cairo_status_to_string(made));
        if (turn_ != nullptr && !turn_(turnUser_, page_.number)) return false;
        if (overwritesJob(path)) return false;
        CairoFile png;
        if (!png.open(path)) return fail(png.failure());
        const cairo_status_t status = CairoFile::write(&png, image_.data(), static_cast<unsigned int>(image_.size()));
        if (!png.close(status)) return fail(png.failure(status));
        return true;
    }

    bool finish() override {
        context_.reset();
        if (output_.kind == OutputKind::pdf && surface_) {
            cairo_surface_finish(surface_.get());
            const cairo_status_t status = cairo_surface_status(surface_.get());
            if (!pdfFile_.close(status)) return fail(pdfFile_.failure(status));
        }
        surface_.reset();
        return true;
    }

    const std::string& failure() const override { return failure_; }

private:
    // cairo's write function into the image in memory; no exception goes through cairo.
    static cairo_status_t appendImage(void* closure, const unsigned char* data, unsigned int length) {
        auto& image = *static_cast<std::vector<unsigned char>*>(closure);
        try {
            image.insert(image.end(), data, data + length);
        } catch (const std::bad_alloc&) {
            return CAIRO_STATUS_NO_MEMORY;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    bool fail(std::string message) {
        if (failure_.empty()) failure_ = std::move(message);
        return false;
    }
    // True, with the failure set, when writing `path` would overwrite the job.
    bool overwritesJob(const std::string& path) {
        std::error_code ignored;
        if (output_.job.empty() || !std::filesystem::equivalent(path, output_.job, ignored)) return false;
        fail("cannot write " + path + ": it is the job being drawn");
        return true;
    }
    bool ready(cairo_surface_t* surface, const std::string& what) {
        const cairo_status_t status = cairo_surface_status(surface);
        if (status == CAIRO_STATUS_SUCCESS) return true;
        if (surface == surface_.get() && output_.kind == OutputKind::pdf) return fail(pdfFile_.failure(status));
        return fail("cannot write " + what + ": " + cairo_status_to_string(status));
    }
    bool ready(cairo_t* cr) {
        const cairo_status_t status = cairo_status(cr);
        if (status == CAIRO_STATUS_SUCCESS) return true;
        return fail("cannot draw page " + std::to_string(page_.number) + ": " + cairo_status_to_string(status));
    }

    // Page units across and down in pixels. Multiplied before it is divided, a length that
    // falls on a pixel's edge lands on it exactly.
    double pixelsX(double units) const { return units * output_.dpi / page_.unitsPerInchX; }
    double pixelsY(double units) const { return units * output_.dpi / page_.unitsPerInchY; }

    // The page's pixels, to be painted in `grey`.
    PixelImage pageImage(GreyLevel grey) const {
        cairo_surface_t* s = surface_.get();
        return {cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), cairo_image_surface_get_width(s),
                cairo_image_surface_get_height(s), grey};
    }

    // Each glyph's outline from cairo, in pixels, painted by the printer's rule; glyph by
    // glyph, so that glyphs that overlap add up whichever way their outlines turn.
    void paintGlyphs(const GlyphRun& run) {
        cairo_font_face_t* face = cairoFace(*run.typeface, FaceUse::text);
        if (face == nullptr) return;
        cairo_t* cr = context_.get();
        cairo_set_font_face(cr, face);
        cairo_matrix_t size;
        cairo_matrix_init_scale(&size, pixelsX(run.sizeX), pixelsY(run.sizeY));
        cairo_set_font_matrix(cr, &size);
        const PixelImage image = pageImage(run.grey);
        for (const PlacedGlyph& g : run.glyphs) {
            const cairo_glyph_t glyph{g.index, pixelsX(g.x), pixelsY(g.y)};
            cairo_new_path(cr);
            cairo_glyph_path(cr, &glyph, 1);
            const Path outline(cairo_copy_path_flat(cr));
            if (outline->status != CAIRO_STATUS_SUCCESS) {
                fail("cannot draw page " + std::to_string(page_.number) + ": " + cairo_status_to_string(outline->status));
                break;
            }
            outlineOf(*outline, area_);
            area_.paint(image);
        }
        cairo_new_path(cr);
    }

    void fillBoxes() {
        if (!boxes_) return;
        cairo_fill(context_.get());
        boxes_ = false;
    }

    // What cairo paints from here on, where cairo paints (into a PDF, or a smooth image): the
    // boxes gathered so far are filled in the grey before. Black ink clears an image's pixels
    // as far as it covers them; a grey replaces them by its own as far (the source operator
    // within the cover), so that it is as opaque as black.
    void paintIn(GreyLevel grey) {
        if (grey == grey_) return;
        fillBoxes();
        grey_ = grey;
        cairo_t* cr = context_.get();
        const double level = grey / 255.0;
        if (output_.kind == OutputKind::pdf) {
            cairo_set_source_rgb(cr, level, level, level);
        } else if (grey == black) {
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        } else {
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgba(cr, 0, 0, 0, level);
        }
    }

    enum class FaceUse : std::uint8_t { text, glyphZero };

    void show(const GlyphRun& run, FaceUse use, const std::vector<cairo_glyph_t>& glyphs) {
        if (glyphs.empty()) return;
        cairo_font_face_t* face = cairoFace(*run.typeface, use);
        if (face == nullptr) return;
        cairo_t* cr = context_.get();
        cairo_set_font_face(cr, face);
        cairo_matrix_t size;
        cairo_matrix_init_scale(&size, run.sizeX, run.sizeY);
        cairo_set_font_matrix(cr, &size);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    }

    // The cairo face of a typeface, made once for each use; it holds its own reference to
    // the FreeType face, since cairo may keep the face in its caches after this device is
    // gone. cairo makes one face for each set of load flags, so glyph 0 gets a face of its
    // own through a flag that changes nothing in unhinted glyphs.
    cairo_font_face_t* cairoFace(const Typeface& typeface, FaceUse use) {
        const auto key = std::make_pair(typeface.serial(), use);
        const auto it = faces_.find(key);
        if (it != faces_.end()) return it->second.get();
        auto reference = typeface.reference();
        const int flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | (use == FaceUse::glyphZero ? FT_LOAD_NO_AUTOHINT : 0);
        FontFace face(cairo_ft_font_face_create_for_ft_face(reference->face(), flags));
        if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS ||
            cairo_font_face_set_user_data(face.get(), &faceReferenceKey, reference.get(), releaseFaceReference) !=
                CAIRO_STATUS_SUCCESS) {
            fail("cannot draw with the font " + typeface.familyName());
            return nullptr;
        }
        reference.release();  // cairo holds it now
        return faces_.emplace(key, std::move(face)).first->second.get();
    }

    CairoOutput output_;
    bool byRule_;  // PNG images painted by the printer's rule
    PageSetup page_;
    FontOptions options_;
    CairoFile pdfFile_;  // the PDF's file; cairo writes it through CairoFile::write
    Surface surface_;
    Context context_;
    bool boxes_ = false;
    GreyLevel grey_ = black;  // what cairo paints in, where it paints
    std::map<std::pair<std::uint64_t, FaceUse>, FontFace> faces_;
    std::vector<cairo_glyph_t> glyphs_;
    std::vector<cairo_glyph_t> zeros_;  // glyph 0, in a PDF
    FilledArea area_;
    PageTurn turn_;
    void* turnUser_;
    std::vector<unsigned char> image_;  // a PNG page's file, made before its turn
    std::string failure_;
};

}  // namespace

std::unique_ptr<DrawingDevice> makeCairoDevice(const CairoOutput& output, PageTurn turn, void* turnUser) {
    return std::make_unique<CairoDevice>(output, turn, turnUser);
}

}  // namespace tovan
