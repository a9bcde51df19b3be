#include "platform/vcl/SiteIcon.h"

#include <algorithm>

#include <gdk/gdk.h>
#include <glib.h>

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
    cairo_surface_set_device_scale(icon->cobj(), scale, scale);
    return icon;
}

int ScreenScale()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_monitor(display, 0) : nullptr;
    return monitor ? std::max(gdk_monitor_get_scale_factor(monitor), 1) : 1;
}

std::string SiteIconDataUrl(const SiteIcon& icon)
{
    if (!icon) return "";
    std::string png;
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
