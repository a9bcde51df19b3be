/*
 * Turns an icon's raw bytes into a small square cairo image, and such an image into a data
 * address. Decoding goes from cheap checks to costly ones: the byte count, the first bytes, the
 * size the header claims, and only then the GdkPixbuf loader. The decoded pixels are copied into a
 * cairo surface, which is then scaled to the site icon size. A failed check on the way gives a
 * null icon rather than an error.
 */
#include "platform/vcl/SiteIcon.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <glib.h>

#include "platform/base/GObjectRef.h"

namespace {

struct PictureKind {
    const char* start;
    // Kept apart from the text because the ICO start holds zero bytes, at which strlen would stop.
    std::size_t length;
    const char* loader;
};
constexpr PictureKind kKinds[] = {
    {"\x89PNG\r\n\x1a\n", 8, "png"},
    {"\0\0\1\0", 4, "ico"},
    {"GIF87a", 6, "gif"},
    {"GIF89a", 6, "gif"},
};

// The caller makes sure that four bytes follow `at`. Each goes through unsigned char first, since
// a signed char of 0x80 or more would spread ones over the higher bits.
std::uint32_t BigEndian32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<unsigned char>(b[at + 3]);
}

// Reads from the last byte down, so the bytes 0x20 0x01 give 0x0120, or 288. As above, the caller
// checks the length.
std::uint32_t LittleEndian(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(b[at + i]);
    return value;
}

// Whether the picture's header claims a size an icon may have: a small
// file can claim a picture of gigabytes, which the library would make room
// for before it read a pixel. An icon file's images are at most 256 a side
// by its format.
bool SmallEnough(const std::string& bytes, const std::string& loader)
{
    const auto fits = [](std::uint32_t w, std::uint32_t h) { return w > 0 && h > 0 && w <= kMaxIconSide && h <= kMaxIconSide; };
    // A PNG's width and height are the big-endian words at 16 and 20, so 24 bytes must be there; a
    // GIF has two little-endian shorts at 6 and 8.
    if (loader == "png") return bytes.size() >= 24 && fits(BigEndian32(bytes, 16), BigEndian32(bytes, 20));
    if (loader == "gif") return bytes.size() >= 10 && fits(LittleEndian(bytes, 6, 2), LittleEndian(bytes, 8, 2));
    return loader == "ico";
}

// The pixbuf's pixels as a cairo image, premultiplied as cairo keeps them.
// Made here rather than by GDK, which wants a display and the main thread.
SiteIcon ImageOf(GdkPixbuf* pixbuf)
{
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
        return {};
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    if (channels != (alpha ? 4 : 3)) return {};
    auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    unsigned char* out = image->get_data();
    for (int y = 0; y < height; ++y) {
        // Rows are found by each image's own stride, as either may pad its rows.
        const guchar* in = pixels + static_cast<std::size_t>(y) * stride;
        auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) * image->get_stride());
        for (int x = 0; x < width; ++x, in += channels) {
            const unsigned a = alpha ? in[3] : 255;
            // Adding 127 rounds to the nearest: 200 at alpha 128 becomes 25727 / 255 = 100. At
            // alpha 255 the colour stays as it was.
            const auto premultiplied = [a](unsigned c) { return (c * a + 127) / 255; };
            row[x] = a << 24 | premultiplied(in[0]) << 16 | premultiplied(in[1]) << 8 | premultiplied(in[2]);
        }
    }
    // Cairo must be told of pixels written behind its back.
    image->mark_dirty();
    return image;
}

}  // namespace

SiteIcon SiteIconAtScale(cairo_surface_t* picture, int scale)
{
    if (!picture || cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE) return {};
    const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
    if (width <= 0 || height <= 0) return {};
    scale = std::max(scale, 1);
    const int side = kSiteIconSize * scale;
    auto icon = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(icon->cobj());
    // Kept square: a wide picture is centred.
    const double factor = static_cast<double>(side) / std::max(width, height);
    cairo_translate(cr, (side - width * factor) / 2, (side - height * factor) / 2);
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), factor < 1 ? CAIRO_FILTER_BEST : CAIRO_FILTER_GOOD);
    // The edge keeps its colour, rather than fading into what lies beyond.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    icon->flush();
    // Set after drawing, so the steps above count in device pixels; from here on the icon measures
    // kSiteIconSize units a side when it is drawn.
    cairo_surface_set_device_scale(icon->cobj(), scale, scale);
    return icon;
}

int ScreenScale()
{
    // Without a display or a monitor the scale is 1. DecodeSiteIcon takes the scale as an argument
    // and so does not need GDK's display.
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_monitor(display, 0) : nullptr;
    return monitor ? std::max(gdk_monitor_get_scale_factor(monitor), 1) : 1;
}

std::string SiteIconDataUrl(const SiteIcon& icon)
{
    if (!icon) return "";
    std::string png;
    // Cairo hands over the PNG in pieces; each is appended to the string that `closure` points to.
    const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(icon->cobj(), write, &png) != CAIRO_STATUS_SUCCESS) return "";
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
    std::string url = std::string("data:image/png;base64,") + base64;
    g_free(base64);
    return url;
}

SiteIcon DecodeSiteIcon(const std::string& bytes, int scale)
{
    if (bytes.size() > kMaxIconBytes) return {};
    const PictureKind* kind = nullptr;
    for (const PictureKind& k : kKinds)
        if (bytes.size() >= k.length && std::memcmp(bytes.data(), k.start, k.length) == 0) kind = &k;
    if (!kind || !SmallEnough(bytes, kind->loader)) return {};
    // The loader is asked for by name, so GdkPixbuf does not choose one of its other formats for
    // these bytes.
    GObjectRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(kind->loader, nullptr));
    if (!loader) return {};
    const bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                                                 bytes.size(), nullptr);
    // Closing ends the input, and damage such as a cut-off file may show only here, so both
    // results count.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    // The decoded size is checked as well, since SmallEnough lets an ICO pass without reading its
    // size.
    if (!pixbuf || gdk_pixbuf_get_width(pixbuf) > kMaxIconSide || gdk_pixbuf_get_height(pixbuf) > kMaxIconSide)
        return {};
    // The pixbuf belongs to the loader; ImageOf copies the pixels while the loader still lives.
    const SiteIcon picture = ImageOf(pixbuf);
    return picture ? SiteIconAtScale(picture->cobj(), scale) : SiteIcon();
}
