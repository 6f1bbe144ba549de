/*
 * Loads a vector drawing, paints it onto a Cairo surface and converts the result into a
 * straight-alpha picture. Size checks come before the surface is made, and painting must be
 * finished and flushed before the pixels are read. The library objects sit in unique_ptrs with
 * their own release functions, so a throw at any step frees what exists by then.
 */
#include "CSvgRenderer.h"

#include "../common/CToolError.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zyn {
namespace {

struct HandleRelease
{
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceRelease
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease
{
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// Takes over the error: the text is copied first because freeing the error frees its message too.
std::string takeMessage(GError* error)
{
    const std::string message = error && error->message ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return message;
}

} // namespace

CRgbaImage CSvgRenderer::render(const std::string& path, double scale)
{
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, HandleRelease> handle(rsvg_handle_new_from_file(path.c_str(), &error));
    if (!handle)
        throw CToolError(path, "cannot read the drawing: " + takeMessage(error));
    gdouble width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || width <= 0 || height <= 0)
        throw CToolError(path, "the drawing needs a width and a height in pixels");
    // Each side is rounded to whole pixels, while the viewport below keeps the exact product. A
    // width of 10.4 at scale 1 gives 10 pixels but is still drawn 10.4 wide, so the scale stays
    // true.
    const long pixelsWide = std::lround(width * scale), pixelsHigh = std::lround(height * scale);
    if (pixelsWide > 16384 || pixelsHigh > 16384)
        throw CToolError(path, "the drawing is larger than 16384 pixels");

    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pixelsWide), static_cast<int>(pixelsHigh)));
    std::unique_ptr<cairo_t, ContextRelease> context(cairo_create(surface.get()));
    const RsvgRectangle viewport = {0, 0, width * scale, height * scale};
    if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error))
        throw CToolError(path, "cannot render the drawing: " + takeMessage(error));
    // Cairo may hold back drawing; the flush completes it before the memory is read directly.
    cairo_surface_flush(surface.get());

    CRgbaImage out(static_cast<uint32_t>(pixelsWide), static_cast<uint32_t>(pixelsHigh));
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (uint32_t y = 0; y < out.height(); ++y)
    {
        // Rows are stride bytes apart, which can be more than width x 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (uint32_t x = 0; x < out.width(); ++x)
        {
            // Cairo keeps premultiplied ARGB in a native 32-bit word.
            const uint32_t argb = row[x];
            const uint32_t alpha = argb >> 24;
            uint8_t* to = out.pixel(x, y);
            to[3] = static_cast<uint8_t>(alpha);
            // Transparent pixels keep the zeros of the new image, and the division below never
            // sees a zero alpha.
            if (alpha == 0)
                continue;
            const uint32_t channels[3] = {argb & 255, (argb >> 8) & 255, (argb >> 16) & 255};
            // Undoes the premultiplying, rounding to nearest: channel 64 at alpha 128 gives (16320
            // + 64) / 128 = 128.
            for (int i = 0; i < 3; ++i)
                to[i] = static_cast<uint8_t>(std::min<uint32_t>(255, (channels[i] * 255 + alpha / 2) / alpha));
        }
    }
    return out;
}

} // namespace zyn
