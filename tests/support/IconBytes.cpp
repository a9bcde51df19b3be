#include "support/IconBytes.h"

#include <cstdint>
#include <utility>
#include <vector>

#include <cairomm/surface.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace test {

namespace {

void Put16(std::string& b, unsigned v)
{
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The image of an ICO entry: a 32-bit BMP without its file header, twice
// as high for the mask, then the AND mask (all shown).
std::string IcoImage(TColor color, int side)
{
    std::string b;
    Put32(b, 40);
    Put32(b, side);
    Put32(b, side * 2);
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    for (int i = 0; i < side * side; ++i) {
        b += static_cast<char>(GetBValue(color));
        b += static_cast<char>(GetGValue(color));
        b += static_cast<char>(GetRValue(color));
        b += static_cast<char>(0xFF);
    }
    const int maskRow = ((side + 31) / 32) * 4;
    b += std::string(static_cast<size_t>(maskRow * side), '\0');
    return b;
}

std::string Ico(const std::vector<std::pair<TColor, int>>& images)
{
    std::string head, data;
    Put16(head, 0);
    Put16(head, 1);
    Put16(head, static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const auto& [color, side] : images) {
        const std::string image = IcoImage(color, side);
        head += static_cast<char>(side == 256 ? 0 : side);
        head += static_cast<char>(side == 256 ? 0 : side);
        head += '\0';
        head += '\0';
        Put16(head, 1);
        Put16(head, 32);
        Put32(head, static_cast<std::uint32_t>(image.size()));
        Put32(head, offset);
        offset += static_cast<std::uint32_t>(image.size());
        data += image;
    }
    return head + data;
}

}  // namespace

std::string SolidIcon(TColor color, int side, const std::string& type)
{
    if (type == "ico") return Ico({{color, side}});
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
    gdk_pixbuf_fill(pixbuf, static_cast<guint32>(GetRValue(color)) << 24 | GetGValue(color) << 16 |
                                GetBValue(color) << 8 | 0xFF);
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type.c_str(), nullptr, nullptr);
    g_object_unref(pixbuf);
    std::string bytes(buffer, size);
    g_free(buffer);
    return bytes;
}

std::string TwoSizeIco(TColor small, TColor large) { return Ico({{small, 16}, {large, 32}}); }

std::string SvgBomb()
{
    std::string svg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100000\" height=\"100000\">"
                      "<rect id=\"a0\" width=\"50\" height=\"50\"/>";
    for (int i = 1; i < 30; ++i)
        svg += "<g id=\"a" + std::to_string(i) + "\"><use xlink:href=\"#a" + std::to_string(i - 1) +
               "\"/><use xlink:href=\"#a" + std::to_string(i - 1) + "\"/></g>";
    return svg + "</svg>";
}

std::map<std::string, HttpResponse> PageWithIcon(const std::string& path, const std::string& title, TColor color)
{
    return {
        {path, HttpResponse::Html("<title>" + title + "</title><link rel=\"icon\" href=\"" + path + ".ico\">")},
        {path + ".ico", {"image/x-icon", SolidIcon(color, 16, "ico")}},
    };
}

TColor IconPixel(const Cairo::RefPtr<Cairo::ImageSurface>& icon, int x, int y)
{
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(icon->cobj(), &sx, &sy);
    const unsigned char* row = icon->get_data() + static_cast<int>(y * sy) * icon->get_stride();
    const unsigned char* p = row + static_cast<int>(x * sx) * 4;  // ARGB32, native order: B G R A
    return RGBColor(p[2], p[1], p[0]);
}

}  // namespace test
