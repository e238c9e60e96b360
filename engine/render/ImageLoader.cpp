/*
 * Decodes picture files into premultiplied RGBA images, or reads just their size. The file's
 * extension picks the path: an SVG is opened, measured and drawn by librsvg onto a cairo surface
 * whose pixels are copied out, and anything else goes to stb and is premultiplied here. The
 * librsvg, cairo and GLib calls go through one table of function pointers, filled on first use and
 * shared by all threads, so code must get the table before it touches a handle. Failures come back
 * as an empty result with the reason in `error`.
 */
#include "engine/render/ImageLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <stb/stb_image.h>

namespace Engine {
namespace {

// Pictures this large are a mistake in the art, not something to rasterise.
constexpr int kMaxSide = 8192;

// librsvg, with cairo and GLib beneath it, is some thirty libraries and
// megabytes of memory that a start with a full picture cache never uses: it
// is opened the first time an SVG is really read, and kept open.
struct SvgLibrary {
    // The headers supply only the types: decltype does not evaluate its operand, so naming these
    // functions here creates no link-time need for the libraries.
    decltype(&rsvg_handle_new_from_file) newFromFile = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) sizeInPixels = nullptr;
    decltype(&rsvg_handle_get_intrinsic_dimensions) dimensions = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&cairo_image_surface_create) surfaceCreate = nullptr;
    decltype(&cairo_surface_status) surfaceStatus = nullptr;
    decltype(&cairo_surface_destroy) surfaceDestroy = nullptr;
    decltype(&cairo_surface_flush) surfaceFlush = nullptr;
    decltype(&cairo_image_surface_get_data) surfaceData = nullptr;
    decltype(&cairo_image_surface_get_stride) surfaceStride = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;
    std::string error; // why it could not be opened; empty when it was
};

// On failure the result still comes back, with `error` filled and some or all pointers null, so
// `error` has to be checked before any pointer is called.
SvgLibrary OpenSvgLibrary() {
    SvgLibrary lib;
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, instead of at some
    // later call.
    void* handle = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        lib.error = std::string("the SVG library (librsvg) cannot be loaded: ") + (why ? why : "not found");
        return lib;
    }
    bool missing = false;
    const auto find = [&](auto& slot, const char* name) {
        // dlsym on this handle also searches the libraries librsvg depends on, which is how the
        // cairo and GLib names are found through it. The reference is stripped because `slot` is
        // an `auto&` and the cast needs the plain pointer type.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
        // Only the first missing name is reported; later ones leave the message alone.
        if (!slot && !missing) {
            missing = true;
            lib.error = std::string("the SVG library (librsvg) has no ") + name;
        }
    };
    find(lib.newFromFile, "rsvg_handle_new_from_file");
    find(lib.sizeInPixels, "rsvg_handle_get_intrinsic_size_in_pixels");
    find(lib.dimensions, "rsvg_handle_get_intrinsic_dimensions");
    find(lib.renderDocument, "rsvg_handle_render_document");
    find(lib.unref, "g_object_unref");
    find(lib.errorFree, "g_error_free");
    find(lib.surfaceCreate, "cairo_image_surface_create");
    find(lib.surfaceStatus, "cairo_surface_status");
    find(lib.surfaceDestroy, "cairo_surface_destroy");
    find(lib.surfaceFlush, "cairo_surface_flush");
    find(lib.surfaceData, "cairo_image_surface_get_data");
    find(lib.surfaceStride, "cairo_image_surface_get_stride");
    find(lib.create, "cairo_create");
    find(lib.destroy, "cairo_destroy");
    return lib; // the library stays loaded for the rest of the run
}

// Null with `error` set when the library is not there.
const SvgLibrary* Svg(std::string& error) {
    // A failed attempt is kept too: later calls return the same error without trying to open the
    // library again.
    static const SvgLibrary lib = OpenSvgLibrary(); // once, whichever thread asks first
    if (!lib.error.empty()) {
        error = lib.error;
        return nullptr;
    }
    return &lib;
}

// unique_ptr calls this only for a non-null handle, and such a handle came from the library, so
// the table is already there and the lookup just returns it.
struct GObjectDeleter {
    void operator()(RsvgHandle* h) const {
        std::string ignored;
        if (const SvgLibrary* svg = Svg(ignored)) svg->unref(h);
    }
};
using SvgHandle = std::unique_ptr<RsvgHandle, GObjectDeleter>;

// The caller owns the returned handle. The GError belongs to this function, so its message is
// copied into `error` before it is freed.
SvgHandle OpenSvg(const std::filesystem::path& file, std::string& error) {
    const SvgLibrary* svg = Svg(error);
    if (!svg) return nullptr;
    GError* gerror = nullptr;
    RsvgHandle* handle = svg->newFromFile(file.c_str(), &gerror);
    if (!handle) {
        error = gerror && gerror->message ? gerror->message : "not a readable SVG";
        if (gerror) svg->errorFree(gerror);
        return nullptr;
    }
    return SvgHandle(handle);
}

// With a handle open, the library is.
std::optional<Vector2> SvgSize(RsvgHandle* handle) {
    std::string ignored;
    const SvgLibrary& svg = *Svg(ignored);
    double w = 0, h = 0;
    if (svg.sizeInPixels(handle, &w, &h) && w > 0 && h > 0)
        return Vector2{static_cast<float>(w), static_cast<float>(h)};
    // Only a viewBox: take its size as pixels.
    gboolean hasW = FALSE, hasH = FALSE, hasBox = FALSE;
    RsvgLength lw, lh;
    RsvgRectangle box;
    // The width and height are asked for but not used; just the box counts. An SVG with viewBox "0
    // 0 24 24" and no usable width or height is 24 by 24 pixels.
    svg.dimensions(handle, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    if (hasBox && box.width > 0 && box.height > 0)
        return Vector2{static_cast<float>(box.width), static_cast<float>(box.height)};
    return std::nullopt;
}

std::optional<PixelImage> LoadSvg(const std::filesystem::path& file, float scale, std::string& error) {
    auto handle = OpenSvg(file, error);
    if (!handle) return std::nullopt;
    const SvgLibrary& svg = *Svg(error);
    const auto size = SvgSize(handle.get());
    if (!size) {
        error = "the SVG has no width, height or viewBox";
        return std::nullopt;
    }
    // Written as a negated comparison so that NaN, which fails every comparison, also falls back
    // to 1, along with zero, negative and infinite scales.
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
    // Clamped while still a float: an SVG may claim any size, and turning a
    // float the int cannot hold into an int is undefined.
    const auto side = [](float length) {
        // Rounds up so a fractional edge keeps its pixel: 24.5 at scale 1 gives 25, 0.3 gives 1,
        // and 10000 is cut to 8192. Each side is clamped on its own.
        const float pixels = std::ceil(length);
        return std::isfinite(pixels) ? static_cast<int>(std::clamp(pixels, 1.0f, static_cast<float>(kMaxSide))) : 1;
    };
    const int w = side(size->x * scale);
    const int h = side(size->y * scale);

    cairo_surface_t* surface = svg.surfaceCreate(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports failure through the surface's status, not with a null pointer.
    if (svg.surfaceStatus(surface) != CAIRO_STATUS_SUCCESS) {
        svg.surfaceDestroy(surface);
        error = "out of memory for a " + std::to_string(w) + "x" + std::to_string(h) + " picture";
        return std::nullopt;
    }
    cairo_t* cr = svg.create(surface);
    // The scale takes effect here: librsvg fits the document to this viewport, which covers the
    // whole surface.
    const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    GError* gerror = nullptr;
    const bool ok = svg.renderDocument(handle.get(), cr, &viewport, &gerror);
    // Released before the result is looked at, so both outcomes free it.
    svg.destroy(cr);
    if (!ok) {
        error = gerror && gerror->message ? gerror->message : "the SVG could not be drawn";
        if (gerror) svg.errorFree(gerror);
        svg.surfaceDestroy(surface);
        return std::nullopt;
    }
    // Cairo may hold pending drawing; it must be flushed before the pixels are read directly.
    svg.surfaceFlush(surface);

    // Cairo's ARGB32 is premultiplied, one native-endian 32-bit word a pixel.
    PixelImage out(w, h);
    const unsigned char* src = svg.surfaceData(surface);
    const int stride = svg.surfaceStride(surface);
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes and chosen by cairo, so rows are stepped by it and not by `w` *
        // 4.
        const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            // Shifting the whole word works on either byte order: 0x80400000 becomes red 64, green
            // 0, blue 0, alpha 128.
            const uint32_t p = row[x];
            uint8_t* d = out.pixel(x, y);
            d[0] = static_cast<uint8_t>((p >> 16) & 0xFF);
            d[1] = static_cast<uint8_t>((p >> 8) & 0xFF);
            d[2] = static_cast<uint8_t>(p & 0xFF);
            d[3] = static_cast<uint8_t>((p >> 24) & 0xFF);
        }
    }
    svg.surfaceDestroy(surface);
    return out;
}

std::optional<PixelImage> LoadBitmap(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand every file to RGBA, whatever `channels` says the file holds.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        error = reason ? std::string("not a readable picture (") + reason + ")" : "not a readable picture";
        return std::nullopt;
    }
    // Takes ownership before the size check, so the early return frees the pixels too.
    std::unique_ptr<stbi_uc, void (*)(void*)> owned(data, stbi_image_free);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "picture size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range";
        return std::nullopt;
    }
    PixelImage out(w, h);
    const size_t n = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < n; ++i) {
        const stbi_uc* s = data + i * 4;
        uint8_t* d = out.data() + i * 4;
        const unsigned a = s[3];
        // stb gives straight alpha, so colour is multiplied here; adding 127 rounds to nearest.
        // 200 at alpha 128 is 25727 / 255 = 100, and at alpha 255 stays 200.
        d[0] = static_cast<uint8_t>((s[0] * a + 127) / 255);
        d[1] = static_cast<uint8_t>((s[1] * a + 127) / 255);
        d[2] = static_cast<uint8_t>((s[2] * a + 127) / 255);
        d[3] = static_cast<uint8_t>(a);
    }
    return out;
}

} // namespace

// Goes by the name alone, in any letter case. The cast to unsigned char matters because tolower is
// undefined for negative values.
bool ImageLoader::IsSvg(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

// The error_code overload keeps a file system failure from throwing; it ends up as "no such file",
// as does a folder.
std::optional<PixelImage> ImageLoader::Load(const std::filesystem::path& file, float scale, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return std::nullopt;
    }
    return IsSvg(file) ? LoadSvg(file, scale, error) : LoadBitmap(file, error);
}

// The size is before any scale or rounding: an SVG 24.5 wide reports 24.5, while Load at scale 1
// makes it 25 pixels.
std::optional<Vector2> ImageLoader::ReadSize(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return std::nullopt;
    }
    if (IsSvg(file)) {
        auto handle = OpenSvg(file, error);
        if (!handle) return std::nullopt;
        auto size = SvgSize(handle.get());
        if (!size) error = "the SVG has no width, height or viewBox";
        return size;
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(file.c_str(), &w, &h, &channels)) {
        error = "not a readable picture";
        return std::nullopt;
    }
    return Vector2{static_cast<float>(w), static_cast<float>(h)};
}

PixelImage ImageLoader::Placeholder(int size) {
    size = std::max(size, 2);
    PixelImage out(size, size);
    // Four cells a side: size 16 gives cells of 4 pixels. Sizes 2 and 3 would divide to 0, hence
    // the floor of 1.
    const int cell = std::max(1, size / 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = out.pixel(x, y);
            // Cells whose column and row add up to an even number are magenta: at size 16, pixel
            // (0, 0) is magenta and (4, 0) is black.
            const bool magenta = ((x / cell) + (y / cell)) % 2 == 0;
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    return out;
}

} // namespace Engine
