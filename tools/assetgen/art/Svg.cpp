/*
 * Turns SVG templates into pixels in two steps. expand reads a template through a cache and
 * replaces its placeholders; render and size take the expanded text, parse it with librsvg and
 * insist on a whole-point document size. The cache is the only state that changes after
 * construction, and a mutex guards it, so threads can share one library. Failures come back as
 * false or null with a message in error.
 */
#include "Svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace artgen {

// The returned pointer is used after the lock is released. That works because map entries do not
// move when others are added and no entry is changed or removed. A failed open is not cached, so
// the next call tries again.
const std::string* SvgLibrary::source(const std::string& file, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = files.find(file);
    if (it != files.end()) return &it->second;
    std::ifstream in(rootDir + "/" + file, std::ios::binary);
    if (!in) {
        error = file + ": cannot open";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return &(files[file] = text.str());
}

// Scope params win over palette sections, and sections are tried in their listed order. Inserted
// values are not scanned again, so a placeholder inside a value stays as text. After a failure svg
// may hold a partial result.
bool SvgLibrary::expand(const std::string& file, const Scope& scope, std::string& svg, std::string& error) {
    const std::string* text = source(file, error);
    if (!text) return false;
    svg.clear();
    svg.reserve(text->size());
    size_t pos = 0;
    while (true) {
        size_t open = text->find("{{", pos);
        if (open == std::string::npos) break;
        size_t close = text->find("}}", open);
        if (close == std::string::npos) {
            error = file + ": unterminated {{";
            return false;
        }
        svg.append(*text, pos, open - pos);
        // In "a{{x}}b" open is 1 and close is 4, so the key is the one character at 3 and scanning
        // resumes at 6. Spaces inside the braces count as part of the key.
        std::string key = text->substr(open + 2, close - open - 2);
        const std::string* value = nullptr;
        auto p = scope.params.find(key);
        if (p != scope.params.end()) value = &p->second;
        for (size_t i = 0; !value && i < scope.sections.size(); ++i) value = palette.find(scope.sections[i], key);
        if (!value) {
            error = file + ": no value for {{" + key + "}}";
            return false;
        }
        svg += *value;
        pos = close + 2;
    }
    svg.append(*text, pos, std::string::npos);
    return true;
}

namespace {
// The caller owns the handle and must release it with g_object_unref.
RsvgHandle* openHandle(const std::string& svg, std::string& error) {
    GError* gerr = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerr);
    if (!h) {
        error = std::string("librsvg: ") + (gerr ? gerr->message : "parse error");
        if (gerr) g_error_free(gerr);
        return nullptr;
    }
    // At 72 dpi one pt equals one pixel, so sizes given in pt and in plain units agree.
    rsvg_handle_set_dpi(h, 72.0);
    return h;
}

bool documentSize(RsvgHandle* h, int& w, int& hgt, std::string& error) {
    gdouble dw = 0, dh = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &dw, &dh)) {
        error = "SVG root needs width and height";
        return false;
    }
    w = int(std::lround(dw));
    hgt = int(std::lround(dh));
    // A width of 24.5 rounds to 25, differs by 0.5 and is refused; the small tolerance only
    // absorbs floating-point noise.
    if (std::fabs(dw - w) > 1e-6 || std::fabs(dh - hgt) > 1e-6 || w <= 0 || hgt <= 0) {
        error = "SVG width and height must be whole points";
        return false;
    }
    return true;
}
}  // namespace

bool SvgLibrary::size(const std::string& svg, int& w, int& h, std::string& error) const {
    RsvgHandle* handle = openHandle(svg, error);
    if (!handle) return false;
    bool ok = documentSize(handle, w, h, error);
    g_object_unref(handle);
    return ok;
}

bool SvgLibrary::render(const std::string& svg, double scale, Image& out, std::string& error) const {
    RsvgHandle* handle = openHandle(svg, error);
    if (!handle) return false;
    int w = 0, h = 0;
    if (!documentSize(handle, w, h, error)) {
        g_object_unref(handle);
        return false;
    }
    int pw = int(std::lround(w * scale)), ph = int(std::lround(h * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    // The viewport spans the whole surface, so librsvg scales the document to fit: 33 points at
    // scale 2 fill 66 pixels.
    RsvgRectangle viewport{0, 0, double(pw), double(ph)};
    GError* gerr = nullptr;
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerr);
    if (!ok) {
        error = std::string("librsvg: ") + (gerr ? gerr->message : "render error");
        if (gerr) g_error_free(gerr);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before its pixels are read directly.
    cairo_surface_flush(surface);
    if (ok) {
        out = Image(pw, ph);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        // Copied row by row because cairo may pad its rows beyond pw * 4 bytes. The pixels keep
        // cairo's layout: premultiplied alpha, 32 bits in native byte order.
        for (int y = 0; y < ph; ++y) std::memcpy(&out.at(0, y), data + size_t(stride) * y, size_t(pw) * 4);
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

}  // namespace artgen
