// vornix-themegen: draws the bundled themes, every skin bitmap and each
// theme's colour file, from the descriptions below.
//
//   vornix-themegen <resources folder>
//
// A theme is a block of data (kThemes); the painters turn it into the files
// of a theme folder (kFiles). The skin is laid out for the designed window
// of 872 x 768, so the stretched backgrounds are drawn at that size and show
// 1:1 there.
#include <cairomm/cairomm.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/ThemeFiles.h"

namespace {

namespace fs = std::filesystem;
using Surface = Cairo::RefPtr<Cairo::ImageSurface>;
using Context = Cairo::RefPtr<Cairo::Context>;

// ---------------------------------------------------------------- geometry
// Where the program puts things, in window coordinates at the designed size.
constexpr int kDesignWidth = 872;
constexpr int kToolbarHeight = 75;
constexpr int kTabBarHeight = 20;
constexpr int kFootBarHeight = 25;
constexpr int kAddressBackWidth = kDesignWidth - 400;
constexpr int kFieldTop = 29;  // address and search backgrounds
constexpr int kFieldHeight = 21;
constexpr int kSearchBackWidth = 121;
// The search icon sits on the search background, 5 right and 2 down.
constexpr int kSearchIconLeft = 5;
constexpr int kSearchIconTop = 31 - kFieldTop;
constexpr int kSearchIconWidth = 19;
constexpr int kSearchIconHeight = 15;
constexpr int kTabCell = 19;
constexpr int kCloseFrame = 6;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- colours
struct Rgb {
    double r, g, b;
};

constexpr Rgb Hex(std::uint32_t v)
{
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

struct Rgba {
    Rgb c;
    double a;
};

constexpr Rgba Solid(std::uint32_t v) { return {Hex(v), 1}; }
constexpr Rgba Tint(std::uint32_t v, double a) { return {Hex(v), a}; }
constexpr Rgba kNone{{0, 0, 0}, 0};

// Fully saturated magenta: the window keys these pixels out of its shape.
constexpr Rgb kKey = Hex(0xFF00FF);
constexpr Rgb kWhite = Hex(0xFFFFFF);

Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A colour per row: stops at row numbers, linear in between.
struct Stop {
    double y;
    Rgb c;
};
using Ramp = std::vector<Stop>;

Rgb At(const Ramp& ramp, double y)
{
    if (y <= ramp.front().y) return ramp.front().c;
    for (std::size_t i = 1; i < ramp.size(); ++i)
        if (y <= ramp[i].y)
            return Mix(ramp[i - 1].c, ramp[i].c, (y - ramp[i - 1].y) / (ramp[i].y - ramp[i - 1].y));
    return ramp.back().c;
}

std::string HexText(Rgb c)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (double channel : {c.r, c.g, c.b}) {
        const int v = static_cast<int>(std::lround(channel * 255));
        text += digits[v >> 4];
        text += digits[v & 15];
    }
    return text;
}

// ---------------------------------------------------------------- themes
// A button face: a vertical fill, a 1-pixel rim, a soft glow around it and
// the colour of the glyph on it. Transparent parts leave the toolbar seen.
struct Face {
    Rgba top, bottom, rim, glow;
    Rgb ink;
    bool gloss;  // a highlight over the upper half
};

struct TabLook {
    Rgb top;     // first row of the fill (accent or sheen)
    Rgb body;    // the rest of the fill; flat, the close glyph sits on it
    Rgb left;    // column 0
    Rgb right;   // column 18
    Rgb corner;  // the two top corner pixels
};

enum class Mark { Star, Heart, Blossom };

struct Theme {
    const char* folder;

    // The window's rounded corners, cut out in the key colour: the toolbar's
    // top corners and the footer's bottom ones. The toolbar and footer are
    // stretched sideways at other widths, so the corners widen with them.
    double cornerRadius, footCornerRadius;

    // theme.ini
    Rgb title, tabText, tabBgText, bookmarkTitle, bookmarkText, footText;

    // Toolbar: background rows, the window's outline and the sheen under it.
    Ramp toolbar;
    Rgb outline, sheen;
    Face round, roundLit;  // back, forward
    Face plate, plateLit;  // add-to-favorites, refresh, home
    double glyphWidth;     // line width of the small buttons' glyphs
    Rgb lampOff, lampRim, lampOn;  // caption buttons
    Rgba lampGlow;

    // The wells behind the address and search boxes. `field` is also the
    // colour the program gives the boxes themselves.
    Rgb field, fieldBorder, fieldShadow;
    Rgba fieldSheen;
    Rgb magnifier;

    // Tabs.
    Ramp tabBar;
    TabLook selected, unselected;
    Rgb closeInk, closeInkPressed;

    // Side bars and footer.
    Rgb sideBar;
    Ramp footBar;

    // Favorites panel: its close button and the tree's images (on white).
    Rgb plateBack, plateEdge, plateInk, plateBackPressed, plateInkPressed;
    Mark mark;
    Rgb markFill, markEdge, folderBack, folderFront, folderEdge, pageEdge, pageLine;
};

const std::array<Theme, 3> kThemes{{
    {
        // Graphite: dark matte chrome, line glyphs, steel-blue light.
        .folder = "default",
        .cornerRadius = 6,
        .footCornerRadius = 4,
        .title = Hex(0xD7DBE1),
        .tabText = Hex(0xF3F5F8),
        .tabBgText = Hex(0x9BA1AA),
        .bookmarkTitle = Hex(0xFFFFFF),
        .bookmarkText = Hex(0x2E3440),
        .footText = Hex(0xA7ADB6),
        .toolbar = {{0, Hex(0x4A4D53)}, {18, Hex(0x3D4045)}, {74, Hex(0x2A2C30)}},
        .outline = Hex(0x121315),
        .sheen = Hex(0x6A6E76),
        .round = {Tint(0xFFFFFF, 0.07), Tint(0xFFFFFF, 0.02), Tint(0xFFFFFF, 0.16), kNone,
                  Hex(0xCDD1D8), false},
        .roundLit = {Tint(0x6AA8E8, 0.30), Tint(0x6AA8E8, 0.12), Solid(0x7DB6F0),
                     Tint(0x6AA8E8, 0.30), Hex(0xFFFFFF), false},
        .plate = {kNone, kNone, kNone, kNone, Hex(0xCDD1D8), false},
        .plateLit = {Tint(0x6AA8E8, 0.28), Tint(0x6AA8E8, 0.10), Solid(0x7DB6F0),
                     Tint(0x6AA8E8, 0.22), Hex(0xFFFFFF), false},
        .glyphWidth = 1.6,
        .lampOff = Hex(0x7E838B),
        .lampRim = Hex(0x1E1F22),
        .lampOn = Hex(0x8CC2F5),
        .lampGlow = Tint(0x6AA8E8, 0.45),
        .field = Hex(0xDFE2E6),
        .fieldBorder = Hex(0x15161A),
        .fieldShadow = Hex(0xB4B8BF),
        .fieldSheen = Tint(0xFFFFFF, 0.10),
        .magnifier = Hex(0x4B5059),
        .tabBar = {{0, Hex(0x1C1D20)}, {19, Hex(0x26282C)}},
        .selected = {Hex(0x6AA8E8), Hex(0x43464C), Hex(0x5C6068), Hex(0x1A1B1E), Hex(0x3B5670)},
        .unselected = {Hex(0x383B40), Hex(0x303236), Hex(0x404349), Hex(0x17181B), Hex(0x28292D)},
        .closeInk = Hex(0xC8CCD3),
        .closeInkPressed = Hex(0xF07C7C),
        .sideBar = Hex(0x2A2C30),
        .footBar = {{0, Hex(0x303236)}, {24, Hex(0x25272A)}},
        .plateBack = Hex(0x3D4045),
        .plateEdge = Hex(0x1A1B1E),
        .plateInk = Hex(0xE4E7EB),
        .plateBackPressed = Hex(0x6AA8E8),
        .plateInkPressed = Hex(0xFFFFFF),
        .mark = Mark::Star,
        .markFill = Hex(0xF2C14E),
        .markEdge = Hex(0xA8780F),
        .folderBack = Hex(0xD9A94E),
        .folderFront = Hex(0xF3CF7E),
        .folderEdge = Hex(0x9C7020),
        .pageEdge = Hex(0x6B7280),
        .pageLine = Hex(0x5B8DD6),
    },
    {
        // Daylight: pale blue and silver, glossy round buttons.
        .folder = "Daylight",
        .cornerRadius = 6,
        .footCornerRadius = 4,
        .title = Hex(0x2A3B52),
        .tabText = Hex(0x15263A),
        .tabBgText = Hex(0x4F6280),
        .bookmarkTitle = Hex(0xFFFFFF),
        .bookmarkText = Hex(0x1F3350),
        .footText = Hex(0x3F526B),
        .toolbar = {{0, Hex(0xFDFEFF)}, {18, Hex(0xEDF2F8)}, {74, Hex(0xD3DDE9)}},
        .outline = Hex(0x7F93AD),
        .sheen = Hex(0xFFFFFF),
        .round = {Solid(0xFFFFFF), Solid(0xD8E2EE), Solid(0x8FA3BD), kNone, Hex(0x3E5775),
                  true},
        .roundLit = {Solid(0x8FC8F8), Solid(0x2C78D0), Solid(0x1F5FAA), Tint(0x2F80D8, 0.30),
                     Hex(0xFFFFFF), true},
        .plate = {kNone, kNone, kNone, kNone, Hex(0x3E5775), false},
        .plateLit = {Solid(0xFFFFFF), Solid(0xCFE3F8), Solid(0x6E9CD2), Tint(0x2F80D8, 0.18),
                     Hex(0x1F5FAA), true},
        .glyphWidth = 1.7,
        .lampOff = Hex(0xB4C2D3),
        .lampRim = Hex(0x7F93AD),
        .lampOn = Hex(0x3A8EE6),
        .lampGlow = Tint(0x2F80D8, 0.35),
        .field = Hex(0xFFFFFF),
        .fieldBorder = Hex(0x8FA3BD),
        .fieldShadow = Hex(0xE2E8F0),
        .fieldSheen = Tint(0xFFFFFF, 0.85),
        .magnifier = Hex(0x5A6F8C),
        .tabBar = {{0, Hex(0xBCC9DA)}, {19, Hex(0xD0DAE6)}},
        .selected = {Hex(0x2F80D8), Hex(0xFAFCFE), Hex(0xFFFFFF), Hex(0x9AAEC6), Hex(0x8DB5E3)},
        .unselected = {Hex(0xEAF0F6), Hex(0xDEE6F0), Hex(0xF4F7FB), Hex(0xA3B4C9), Hex(0xC9D5E3)},
        .closeInk = Hex(0x6A7C94),
        .closeInkPressed = Hex(0xD9534F),
        .sideBar = Hex(0xB7C5D6),
        .footBar = {{0, Hex(0xEEF3F8)}, {24, Hex(0xD6E0EB)}},
        .plateBack = Hex(0xE6EDF5),
        .plateEdge = Hex(0x7F93AD),
        .plateInk = Hex(0x2A3B52),
        .plateBackPressed = Hex(0x2F80D8),
        .plateInkPressed = Hex(0xFFFFFF),
        .mark = Mark::Heart,
        .markFill = Hex(0xEC5F73),
        .markEdge = Hex(0xB23A4D),
        .folderBack = Hex(0x6FA7E0),
        .folderFront = Hex(0xA6CCF3),
        .folderEdge = Hex(0x3A72B0),
        .pageEdge = Hex(0x7F93AD),
        .pageLine = Hex(0x2F80D8),
    },
    {
        // Sakura: blossom pink on white, with a window whose corners are
        // rounded wide enough to see the shape at a glance.
        .folder = "Sakura",
        .cornerRadius = 14,
        .footCornerRadius = 10,
        .title = Hex(0x5A2A3C),
        .tabText = Hex(0x4A1F30),
        .tabBgText = Hex(0x8A5A6A),
        .bookmarkTitle = Hex(0xFFFFFF),
        .bookmarkText = Hex(0x4A2A38),
        .footText = Hex(0x7A4A5A),
        .toolbar = {{0, Hex(0xFFF7F9)}, {18, Hex(0xFBE8EE)}, {74, Hex(0xF2D3DD)}},
        .outline = Hex(0xB07A8C),
        .sheen = Hex(0xFFFFFF),
        .round = {Solid(0xFFFFFF), Solid(0xF7DCE5), Solid(0xC993A5), kNone, Hex(0x8A3A56),
                  true},
        .roundLit = {Solid(0xFFC4D6), Solid(0xE0708F), Solid(0xB8506E), Tint(0xE0708F, 0.30),
                     Hex(0xFFFFFF), true},
        .plate = {kNone, kNone, kNone, kNone, Hex(0x8A3A56), false},
        .plateLit = {Solid(0xFFFFFF), Solid(0xFBD5E1), Solid(0xD98AA2), Tint(0xE0708F, 0.18),
                     Hex(0xB8506E), true},
        .glyphWidth = 1.7,
        .lampOff = Hex(0xE2B8C6),
        .lampRim = Hex(0xB07A8C),
        .lampOn = Hex(0xE0708F),
        .lampGlow = Tint(0xE0708F, 0.35),
        .field = Hex(0xFFFFFF),
        .fieldBorder = Hex(0xC993A5),
        .fieldShadow = Hex(0xF6E4EA),
        .fieldSheen = Tint(0xFFFFFF, 0.85),
        .magnifier = Hex(0x9A5A70),
        .tabBar = {{0, Hex(0xEBC9D4)}, {19, Hex(0xF5DDE5)}},
        .selected = {Hex(0xE0708F), Hex(0xFFFAFC), Hex(0xFFFFFF), Hex(0xC99AAA), Hex(0xEFB3C5)},
        .unselected = {Hex(0xF7E6EC), Hex(0xF0DAE2), Hex(0xFBF1F5), Hex(0xCFA9B7), Hex(0xE6CCD6)},
        .closeInk = Hex(0x9A6A7A),
        .closeInkPressed = Hex(0xD9534F),
        .sideBar = Hex(0xE3C2CE),
        .footBar = {{0, Hex(0xFBEFF3)}, {24, Hex(0xF0D8E0)}},
        .plateBack = Hex(0xFBE8EE),
        .plateEdge = Hex(0xB07A8C),
        .plateInk = Hex(0x5A2A3C),
        .plateBackPressed = Hex(0xE0708F),
        .plateInkPressed = Hex(0xFFFFFF),
        .mark = Mark::Blossom,
        .markFill = Hex(0xF4A7BB),
        .markEdge = Hex(0xC2577A),
        .folderBack = Hex(0xE7A3B6),
        .folderFront = Hex(0xF7CBD7),
        .folderEdge = Hex(0xAD5D77),
        .pageEdge = Hex(0xB07A8C),
        .pageLine = Hex(0xE0708F),
    },
}};

// ---------------------------------------------------------------- BMP
void Put16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back((v >> shift) & 0xFF);
}

// Writes an opaque surface as a Windows bitmap: BITMAPINFOHEADER, 24 bits
// per pixel, no compression, rows bottom-up, each padded to 4 bytes.
void WriteBmp(const fs::path& path, const Surface& surface)
{
    surface->flush();
    const int width = surface->get_width();
    const int height = surface->get_height();
    const int stride = surface->get_stride();
    const unsigned char* data = surface->get_data();
    const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * height;
    constexpr std::uint32_t kHeaderBytes = 14 + 40;

    std::vector<unsigned char> out;
    out.reserve(kHeaderBytes + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, kHeaderBytes + imageBytes);
    Put32(out, 0);
    Put32(out, kHeaderBytes);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);  // positive: bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;  // cairo's native 0x00RRGGBB
            std::memcpy(&pixel, data + y * stride + x * 4, 4);
            out.push_back(pixel & 0xFF);
            out.push_back((pixel >> 8) & 0xFF);
            out.push_back((pixel >> 16) & 0xFF);
        }
        out.resize(out.size() + rowBytes - width * 3, 0);
    }

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

// ---------------------------------------------------------------- drawing helpers
Surface NewSurface(int width, int height)
{
    return Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, width, height);
}

void SetColour(const Context& cr, Rgb c, double alpha = 1)
{
    cr->set_source_rgba(c.r, c.g, c.b, alpha);
}

void SetColour(const Context& cr, Rgba c) { SetColour(cr, c.c, c.a); }

void FillRect(const Context& cr, double x, double y, double w, double h, Rgb c)
{
    SetColour(cr, c);
    cr->rectangle(x, y, w, h);
    cr->fill();
}

void Pixel(const Context& cr, int x, int y, Rgb c) { FillRect(cr, x, y, 1, 1, c); }

// One flat colour per row, so a piece cut from any column matches any other.
void PaintRamp(const Context& cr, const Ramp& ramp, int width, int height, int firstRow)
{
    for (int y = 0; y < height; ++y) FillRect(cr, 0, y, width, 1, At(ramp, firstRow + y));
}

void RoundedRectPath(const Context& cr, double x, double y, double w, double h, double r)
{
    cr->begin_new_sub_path();
    cr->arc(x + w - r, y + r, r, -kPi / 2, 0);
    cr->arc(x + w - r, y + h - r, r, 0, kPi / 2);
    cr->arc(x + r, y + h - r, r, kPi / 2, kPi);
    cr->arc(x + r, y + r, r, kPi, 3 * kPi / 2);
    cr->close_path();
}

// Everything outside the path becomes the key colour, with hard edges: a
// blended edge pixel would be neither cut out nor part of the chrome.
void ClipToShape(const Context& cr, int width, int height,
                 const std::function<void(const Context&)>& path)
{
    SetColour(cr, kKey);
    cr->rectangle(0, 0, width, height);
    cr->fill();
    cr->set_antialias(Cairo::ANTIALIAS_NONE);
    path(cr);
    cr->clip();
    cr->set_antialias(Cairo::ANTIALIAS_DEFAULT);
}

void PaintFace(const Context& cr, const Face& face, const std::function<void()>& shape,
               double top, double bottom, double glowWidth)
{
    if (face.glow.a > 0) {
        SetColour(cr, face.glow);
        cr->set_line_width(glowWidth);
        shape();
        cr->stroke();
    }
    auto fill = Cairo::LinearGradient::create(0, top, 0, bottom);
    fill->add_color_stop_rgba(0, face.top.c.r, face.top.c.g, face.top.c.b, face.top.a);
    fill->add_color_stop_rgba(1, face.bottom.c.r, face.bottom.c.g, face.bottom.c.b, face.bottom.a);
    cr->set_source(fill);
    shape();
    cr->fill();
    if (face.gloss) {
        auto gloss = Cairo::LinearGradient::create(0, top, 0, (top + bottom) / 2);
        gloss->add_color_stop_rgba(0, 1, 1, 1, 0.75);
        gloss->add_color_stop_rgba(1, 1, 1, 1, 0.05);
        cr->save();
        shape();
        cr->clip();
        double x1, y1, x2, y2;
        cr->get_clip_extents(x1, y1, x2, y2);
        cr->set_source(gloss);
        cr->rectangle(x1, top, x2 - x1, (bottom - top) / 2);
        cr->fill();
        cr->restore();
    }
    if (face.rim.a > 0) {
        SetColour(cr, face.rim);
        cr->set_line_width(1);
        shape();
        cr->stroke();
    }
}

// ---------------------------------------------------------------- glyphs
// Each glyph is drawn around (0, 0) with the current colour and line width.
using Glyph = void (*)(const Context&);

void Arrow(const Context& cr, double dir)
{
    cr->move_to(7 * dir, 0);
    cr->line_to(-7 * dir, 0);
    cr->move_to(-1 * dir, -6);
    cr->line_to(-7 * dir, 0);
    cr->line_to(-1 * dir, 6);
    cr->stroke();
}

void BackGlyph(const Context& cr) { Arrow(cr, 1); }
void ForwardGlyph(const Context& cr) { Arrow(cr, -1); }

void StarPath(const Context& cr, double outer, double inner)
{
    for (int i = 0; i < 10; ++i) {
        const double angle = -kPi / 2 + i * kPi / 5;
        const double r = i % 2 ? inner : outer;
        if (i == 0)
            cr->move_to(r * std::cos(angle), r * std::sin(angle));
        else
            cr->line_to(r * std::cos(angle), r * std::sin(angle));
    }
    cr->close_path();
}

void HeartPath(const Context& cr)
{
    cr->move_to(0, 6);
    cr->curve_to(-9, -0.5, -4.5, -8.5, 0, -3.5);
    cr->curve_to(4.5, -8.5, 9, -0.5, 0, 6);
    cr->close_path();
}

// Five round petals about the centre.
void BlossomPath(const Context& cr)
{
    for (int i = 0; i < 5; ++i) {
        const double angle = -kPi / 2 + i * 2 * kPi / 5;
        cr->begin_new_sub_path();
        cr->arc(4.3 * std::cos(angle), 4.3 * std::sin(angle), 2.9, 0, 2 * kPi);
    }
}

void StarGlyph(const Context& cr)
{
    cr->translate(0, 0.7);
    StarPath(cr, 7.8, 3.3);
    cr->stroke();
}

void RenewGlyph(const Context& cr)
{
    constexpr double r = 6;
    constexpr double start = -kPi / 3;
    constexpr double end = start + 2 * kPi - 1.1;
    cr->arc(0, 0, r, start, end);
    cr->stroke();
    // Arrowhead at the end, pointing on round the circle.
    const double px = r * std::cos(end), py = r * std::sin(end);
    const double tx = -std::sin(end), ty = std::cos(end);  // direction of travel
    const double nx = std::cos(end), ny = std::sin(end);   // outwards
    cr->move_to(px + tx * 3.6, py + ty * 3.6);
    cr->line_to(px + nx * 3.2 - tx * 0.6, py + ny * 3.2 - ty * 0.6);
    cr->line_to(px - nx * 3.2 - tx * 0.6, py - ny * 3.2 - ty * 0.6);
    cr->close_path();
    cr->fill();
}

void HomeGlyph(const Context& cr)
{
    cr->move_to(-8, 0);
    cr->line_to(0, -7.5);
    cr->line_to(8, 0);
    cr->move_to(-5.5, -2);
    cr->line_to(-5.5, 7);
    cr->line_to(5.5, 7);
    cr->line_to(5.5, -2);
    cr->move_to(-1.6, 7);
    cr->line_to(-1.6, 2.5);
    cr->line_to(1.6, 2.5);
    cr->line_to(1.6, 7);
    cr->stroke();
}

void MagnifierGlyph(const Context& cr, Rgb ink)
{
    SetColour(cr, ink);
    cr->set_line_width(1.7);
    cr->arc(8, 6.5, 4.3, 0, 2 * kPi);
    cr->stroke();
    cr->set_line_width(2.6);
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    cr->move_to(11.4, 9.9);
    cr->line_to(14.6, 13.1);
    cr->stroke();
}

// ---------------------------------------------------------------- toolbar
// A toolbar button is copied 1:1 onto the toolbar, so each frame starts as
// the toolbar's own rows at the button's height.
struct ButtonSpec {
    int size;  // frames are square
    int top;   // on the toolbar
};

constexpr ButtonSpec kRoundButton{34, 22};
constexpr ButtonSpec kSmallButton{24, 28};

Surface Toolbar(const Theme& t)
{
    const int w = kDesignWidth, h = kToolbarHeight;
    auto surface = NewSurface(w, h);
    auto cr = Cairo::Context::create(surface);
    const double radius = t.cornerRadius;
    const auto outline = [&](const Context& c, double inset) {
        const double r = radius - inset;
        c->move_to(inset, h);
        c->arc(inset + r, inset + r, r, kPi, 3 * kPi / 2);
        c->arc(w - inset - r, inset + r, r, -kPi / 2, 0);
        c->line_to(w - inset, h);
    };
    ClipToShape(cr, w, h, [&](const Context& c) {
        outline(c, 0);
        c->close_path();
    });
    PaintRamp(cr, t.toolbar, w, h, 0);
    SetColour(cr, t.outline);
    cr->set_line_width(1);
    outline(cr, 0.5);
    cr->stroke();
    FillRect(cr, 0, h - 1, w, 1, t.outline);
    // The sheen under the top edge runs round the corners and fades out.
    auto sheen = Cairo::LinearGradient::create(0, 1, 0, radius + 3);
    sheen->add_color_stop_rgba(0, t.sheen.r, t.sheen.g, t.sheen.b, 1);
    sheen->add_color_stop_rgba(0.6, t.sheen.r, t.sheen.g, t.sheen.b, 1);
    sheen->add_color_stop_rgba(1, t.sheen.r, t.sheen.g, t.sheen.b, 0);
    cr->set_source(sheen);
    const double r = radius - 1.5;
    cr->move_to(1.5, radius + 3);
    cr->arc(1.5 + r, 1.5 + r, r, kPi, 3 * kPi / 2);
    cr->arc(w - 1.5 - r, 1.5 + r, r, -kPi / 2, 0);
    cr->line_to(w - 1.5, radius + 3);
    cr->stroke();
    return surface;
}

Surface ButtonStrip(const Theme& t, int width, int height, int top,
                    const std::function<void(const Context&, bool lit)>& frame)
{
    auto surface = NewSurface(2 * width, height);
    auto cr = Cairo::Context::create(surface);
    PaintRamp(cr, t.toolbar, 2 * width, height, top);
    for (bool lit : {false, true}) {
        cr->save();
        cr->rectangle(lit ? width : 0, 0, width, height);
        cr->clip();
        cr->translate(lit ? width : 0, 0);
        frame(cr, lit);
        cr->restore();
    }
    return surface;
}

Surface RoundButton(const Theme& t, Glyph glyph)
{
    const ButtonSpec b = kRoundButton;
    return ButtonStrip(t, b.size, b.size, b.top, [&](const Context& cr, bool lit) {
        const Face& face = lit ? t.roundLit : t.round;
        const double c = b.size / 2.0;
        PaintFace(cr, face, [&] { cr->arc(c, c, 14.5, 0, 2 * kPi); }, 2, b.size - 2, 3);
        cr->translate(c, c);
        SetColour(cr, face.ink);
        cr->set_line_width(2.4);
        cr->set_line_cap(Cairo::LINE_CAP_ROUND);
        cr->set_line_join(Cairo::LINE_JOIN_ROUND);
        glyph(cr);
    });
}

Surface SmallButton(const Theme& t, Glyph glyph)
{
    const ButtonSpec b = kSmallButton;
    return ButtonStrip(t, b.size, b.size, b.top, [&](const Context& cr, bool lit) {
        const Face& face = lit ? t.plateLit : t.plate;
        PaintFace(cr, face, [&] { RoundedRectPath(cr, 2.5, 2.5, b.size - 5, b.size - 5, 4); },
                  2.5, b.size - 2.5, 2);
        cr->translate(b.size / 2.0, b.size / 2.0);
        SetColour(cr, face.ink);
        cr->set_line_width(t.glyphWidth);
        cr->set_line_cap(Cairo::LINE_CAP_ROUND);
        cr->set_line_join(Cairo::LINE_JOIN_ROUND);
        glyph(cr);
    });
}

// One picture serves minimise, maximise and close, so it names none of
// them: a small capsule that lights up under the pointer.
Surface CaptionButton(const Theme& t)
{
    constexpr int kWidth = 18, kHeight = 7, kTop = 8;
    return ButtonStrip(t, kWidth, kHeight, kTop, [&](const Context& cr, bool lit) {
        const auto capsule = [&](double inset) {
            RoundedRectPath(cr, 3 + inset, 1 + inset, kWidth - 6 - 2 * inset,
                            kHeight - 2 - 2 * inset, 2.5 - inset);
        };
        if (lit) {
            SetColour(cr, t.lampGlow);
            RoundedRectPath(cr, 2, 0, kWidth - 4, kHeight, 3.5);
            cr->fill();
        }
        SetColour(cr, t.lampRim);
        capsule(0);
        cr->fill();
        SetColour(cr, lit ? t.lampOn : t.lampOff);
        capsule(1);
        cr->fill();
        SetColour(cr, kWhite, lit ? 0.7 : 0.3);
        cr->rectangle(5, 2, kWidth - 10, 1);
        cr->fill();
    });
}

// The sunken well behind an edit box. Its middle is flat `field`: the box
// itself is painted in that colour on top of it.
Surface FieldWell(const Theme& t, int width)
{
    auto surface = NewSurface(width, kFieldHeight);
    auto cr = Cairo::Context::create(surface);
    PaintRamp(cr, t.toolbar, width, kFieldHeight, kFieldTop);
    SetColour(cr, t.fieldSheen);
    RoundedRectPath(cr, 0, 1, width, kFieldHeight - 1, 4.5);
    cr->fill();
    SetColour(cr, t.field);
    RoundedRectPath(cr, 0.5, 0.5, width - 1, kFieldHeight - 2, 4);
    cr->fill_preserve();
    SetColour(cr, t.fieldBorder);
    cr->set_line_width(1);
    cr->stroke();
    FillRect(cr, 4, 1, width - 8, 1, t.fieldShadow);
    return surface;
}

Surface AddressBar(const Theme& t) { return FieldWell(t, kAddressBackWidth); }
Surface SearchBar(const Theme& t) { return FieldWell(t, kSearchBackWidth); }

// Drawn on the piece of the search well it covers, so it needs no mask.
Surface SearchBarIcon(const Theme& t)
{
    auto surface = NewSurface(kSearchIconWidth, kSearchIconHeight);
    auto cr = Cairo::Context::create(surface);
    cr->set_source(SearchBar(t), -kSearchIconLeft, -kSearchIconTop);
    cr->paint();
    MagnifierGlyph(cr, t.magnifier);
    return surface;
}

// ---------------------------------------------------------------- tabs
Surface TabBar(const Theme& t)
{
    auto surface = NewSurface(kDesignWidth, kTabBarHeight);
    PaintRamp(Cairo::Context::create(surface), t.tabBar, kDesignWidth, kTabBarHeight, 0);
    return surface;
}

// Column 0 and column 18 are the tab's edges, column 1 its stretched fill.
// The fill is flat below its first row, whatever height it is stretched to,
// so the close glyph's frames match it.
Surface Tab(const TabLook& look)
{
    auto surface = NewSurface(kTabCell, kTabCell);
    auto cr = Cairo::Context::create(surface);
    FillRect(cr, 0, 0, kTabCell, kTabCell, look.body);
    FillRect(cr, 0, 0, kTabCell, 1, look.top);
    FillRect(cr, 0, 0, 1, kTabCell, look.left);
    FillRect(cr, kTabCell - 1, 0, 1, kTabCell, look.right);
    Pixel(cr, 0, 0, look.corner);
    Pixel(cr, kTabCell - 1, 0, look.corner);
    return surface;
}

Surface SelectedTab(const Theme& t) { return Tab(t.selected); }
Surface UnselectedTab(const Theme& t) { return Tab(t.unselected); }

// Four frames: hover and pressed on a selected tab, then on an unselected one.
Surface TabClose(const Theme& t)
{
    struct Frame {
        const TabLook& look;
        Rgb ink;
    };
    const Frame frames[] = {{t.selected, t.closeInk},
                            {t.selected, t.closeInkPressed},
                            {t.unselected, t.closeInk},
                            {t.unselected, t.closeInkPressed}};
    auto surface = NewSurface(kCloseFrame * 4, kCloseFrame);
    auto cr = Cairo::Context::create(surface);
    int left = 0;
    for (const Frame& f : frames) {
        FillRect(cr, left, 0, kCloseFrame, kCloseFrame, f.look.body);
        for (int i = 0; i < kCloseFrame; ++i) {
            Pixel(cr, left + i, i, f.ink);
            Pixel(cr, left + kCloseFrame - 1 - i, i, f.ink);
        }
        // Soften the four tips so the cross reads smaller than its frame.
        for (auto [x, y] : {std::pair{0, 0}, {5, 0}, {0, 5}, {5, 5}})
            Pixel(cr, left + x, y, Mix(f.look.body, f.ink, 0.45));
        left += kCloseFrame;
    }
    return surface;
}

// ---------------------------------------------------------------- frame
Surface SideBar(const Theme& t)
{
    auto surface = NewSurface(2, 32);
    FillRect(Cairo::Context::create(surface), 0, 0, 2, 32, t.sideBar);
    return surface;
}

Surface FootBar(const Theme& t)
{
    const int w = kDesignWidth, h = kFootBarHeight;
    const double radius = t.footCornerRadius;
    auto surface = NewSurface(w, h);
    auto cr = Cairo::Context::create(surface);
    ClipToShape(cr, w, h, [&](const Context& c) {
        RoundedRectPath(c, 0, -2 * radius, w, h + 2 * radius, radius);
    });
    PaintRamp(cr, t.footBar, w, h, 0);
    FillRect(cr, 0, 1, w, 1, Mix(At(t.footBar, 1), t.sheen, 0.25));
    FillRect(cr, 0, 0, w, 1, t.outline);
    SetColour(cr, t.outline);
    cr->set_line_width(1);
    RoundedRectPath(cr, 0.5, -2 * radius, w - 1, h - 0.5 + 2 * radius, radius - 0.5);
    cr->stroke();
    return surface;
}

// ---------------------------------------------------------------- favorites panel
// The panel's close button: a small plate with a cross. The four corner
// pixels are the key colour, and the program leaves out every pixel of the
// bottom-left pixel's colour.
Surface PanelClose(const Theme& t, bool pressed)
{
    constexpr int kSize = 9;
    auto surface = NewSurface(kSize, kSize);
    auto cr = Cairo::Context::create(surface);
    FillRect(cr, 0, 0, kSize, kSize, t.plateEdge);
    FillRect(cr, 1, 1, kSize - 2, kSize - 2, pressed ? t.plateBackPressed : t.plateBack);
    const Rgb ink = pressed ? t.plateInkPressed : t.plateInk;
    for (int i = 2; i <= 6; ++i) {
        Pixel(cr, i, i, ink);
        Pixel(cr, kSize - 1 - i, i, ink);
    }
    for (auto [x, y] : {std::pair{0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}})
        Pixel(cr, x, y, kKey);
    return surface;
}

Surface PanelClose1(const Theme& t) { return PanelClose(t, false); }
Surface PanelClose2(const Theme& t) { return PanelClose(t, true); }

// The tree's images are drawn on white: the tree is white.
Surface TreeIcon(const std::function<void(const Context&)>& draw)
{
    auto surface = NewSurface(16, 16);
    auto cr = Cairo::Context::create(surface);
    FillRect(cr, 0, 0, 16, 16, kWhite);
    cr->set_line_width(1);
    cr->set_line_join(Cairo::LINE_JOIN_ROUND);
    draw(cr);
    return surface;
}

Surface RootIcon(const Theme& t)
{
    return TreeIcon([&](const Context& cr) {
        cr->translate(8, 8.5);
        if (t.mark == Mark::Star)
            StarPath(cr, 7.4, 3.2);
        else if (t.mark == Mark::Heart)
            HeartPath(cr);
        else
            BlossomPath(cr);
        SetColour(cr, t.markFill);
        cr->fill_preserve();
        SetColour(cr, t.markEdge);
        cr->stroke();
        if (t.mark == Mark::Blossom) {
            cr->arc(0, 0, 1.6, 0, 2 * kPi);
            cr->fill();
        }
    });
}

Surface FolderIcon(const Theme& t)
{
    return TreeIcon([&](const Context& cr) {
        cr->move_to(1.5, 13.5);
        cr->line_to(1.5, 3.5);
        cr->line_to(6, 3.5);
        cr->line_to(7.5, 5);
        cr->line_to(13.5, 5);
        cr->line_to(13.5, 13.5);
        cr->close_path();
        SetColour(cr, t.folderBack);
        cr->fill_preserve();
        SetColour(cr, t.folderEdge);
        cr->stroke();
        cr->move_to(1.5, 13.5);
        cr->line_to(3, 7.5);
        cr->line_to(14.5, 7.5);
        cr->line_to(13.5, 13.5);
        cr->close_path();
        SetColour(cr, t.folderFront);
        cr->fill_preserve();
        SetColour(cr, t.folderEdge);
        cr->stroke();
    });
}

Surface PageIcon(const Theme& t)
{
    return TreeIcon([&](const Context& cr) {
        cr->move_to(3.5, 1.5);
        cr->line_to(9.5, 1.5);
        cr->line_to(12.5, 4.5);
        cr->line_to(12.5, 14.5);
        cr->line_to(3.5, 14.5);
        cr->close_path();
        SetColour(cr, kWhite);
        cr->fill_preserve();
        SetColour(cr, t.pageEdge);
        cr->stroke();
        cr->move_to(9.5, 1.5);
        cr->line_to(9.5, 4.5);
        cr->line_to(12.5, 4.5);
        cr->stroke();
        for (int y : {7, 9, 11}) FillRect(cr, 5, y, y == 11 ? 4 : 6, 1, t.pageLine);
    });
}

// ---------------------------------------------------------------- the theme folder
struct SkinFile {
    const char* path;
    std::function<Surface(const Theme&)> paint;
};

const std::vector<SkinFile> kFiles = {
    {ThemeFile::ToolBar, Toolbar},
    {ThemeFile::BackButton, [](const Theme& t) { return RoundButton(t, BackGlyph); }},
    {ThemeFile::ForwardButton, [](const Theme& t) { return RoundButton(t, ForwardGlyph); }},
    {ThemeFile::BookmarkButton, [](const Theme& t) { return SmallButton(t, StarGlyph); }},
    {ThemeFile::RenewButton, [](const Theme& t) { return SmallButton(t, RenewGlyph); }},
    {ThemeFile::HomeButton, [](const Theme& t) { return SmallButton(t, HomeGlyph); }},
    {ThemeFile::CaptionButton, CaptionButton},
    {ThemeFile::AddressBar, AddressBar},
    {ThemeFile::SearchBar, SearchBar},
    {ThemeFile::SearchBarIcon, SearchBarIcon},
    {ThemeFile::TabBar, TabBar},
    {ThemeFile::Tab, SelectedTab},
    {ThemeFile::TabUnselected, UnselectedTab},
    {ThemeFile::TabClose, TabClose},
    {ThemeFile::SideBar, SideBar},
    {ThemeFile::FootBar, FootBar},
    {ThemeFile::PanelClose, PanelClose1},
    {ThemeFile::PanelClosePressed, PanelClose2},
    {ThemeFile::FavoritesRoot, RootIcon},
    {ThemeFile::FavoritesFolder, FolderIcon},
    {ThemeFile::FavoritesPage, PageIcon},
};

void WriteThemeIni(const fs::path& path, const Theme& t)
{
    const std::pair<const char*, Rgb> colours[] = {
        {ThemeColorKey::Title, t.title},
        {ThemeColorKey::Tab, t.tabText},
        {ThemeColorKey::TabUnselected, t.tabBgText},
        {ThemeColorKey::BookmarkTitle, t.bookmarkTitle},
        {ThemeColorKey::Bookmark, t.bookmarkText},
        {ThemeColorKey::FootBar, t.footText},
    };
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << '[' << ThemeColorKey::Section << "]\r\n";
    for (const auto& [key, colour] : colours) file << key << '=' << HexText(colour) << "\r\n";
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vornix-themegen <resources folder>\n";
        return 2;
    }
    try {
        for (const Theme& theme : kThemes) {
            const fs::path folder = fs::path(argv[1]) / theme.folder;
            for (const SkinFile& file : kFiles) {
                const fs::path path = folder.string() + file.path;
                fs::create_directories(path.parent_path());
                WriteBmp(path, file.paint(theme));
            }
            WriteThemeIni(folder.string() + ThemeFile::Colors, theme);
        }
    } catch (const std::exception& e) {
        std::cerr << "vornix-themegen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
