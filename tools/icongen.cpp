// Draws the program's icon: a blue rounded square with a white "V" under a
// bright orbit. Writes, into the folder given:
//   vornix-16.png, vornix-32.png, vornix-48.png, vornix-128.png  the desktop's sizes
//   vornix.svg                                                     scalable
//   vornix-32.bmp                                                  the about box's picture, on white
#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <cmath>
#include <filesystem>
#include <gdkmm/general.h>
#include <gdkmm/pixbuf.h>
#include <gdkmm/wrap_init.h>
#include <glibmm/init.h>
#include <iostream>

namespace fs = std::filesystem;
using Context = Cairo::RefPtr<Cairo::Context>;

namespace {

void RoundedSquare(const Context& cr, double inset, double size, double radius)
{
    const double a = inset, b = size - inset;
    cr->begin_new_sub_path();
    cr->arc(b - radius, a + radius, radius, -M_PI / 2, 0);
    cr->arc(b - radius, b - radius, radius, 0, M_PI / 2);
    cr->arc(a + radius, b - radius, radius, M_PI / 2, M_PI);
    cr->arc(a + radius, a + radius, radius, M_PI, 3 * M_PI / 2);
    cr->close_path();
}

// The icon on a unit square scaled to `size` pixels.
void PaintIcon(const Context& cr, double size)
{
    cr->save();
    cr->scale(size / 128.0, size / 128.0);
    // Body: a deep blue square, lighter at the top.
    RoundedSquare(cr, 4, 128, 26);
    auto body = Cairo::LinearGradient::create(0, 4, 0, 124);
    body->add_color_stop_rgb(0, 0.30, 0.62, 0.95);
    body->add_color_stop_rgb(1, 0.08, 0.25, 0.58);
    cr->set_source(body);
    cr->fill_preserve();
    cr->set_source_rgb(0.05, 0.17, 0.42);
    cr->set_line_width(4);
    cr->stroke();
    // Orbit: a tilted ellipse behind and around the letter.
    cr->save();
    cr->translate(64, 66);
    cr->rotate(-0.45);
    cr->scale(1, 0.42);
    cr->arc(0, 0, 50, 0, 2 * M_PI);
    cr->restore();
    cr->set_source_rgba(1, 0.82, 0.30, 0.95);
    cr->set_line_width(7);
    cr->stroke();
    // The letter "V", thick and white.
    cr->move_to(30, 28);
    cr->line_to(64, 104);
    cr->line_to(98, 28);
    cr->set_line_join(Cairo::LINE_JOIN_ROUND);
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    cr->set_source_rgb(1, 1, 1);
    cr->set_line_width(18);
    cr->stroke();
    cr->restore();
}

void WritePng(const fs::path& path, int size)
{
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, size, size);
    PaintIcon(Cairo::Context::create(surface), size);
    surface->write_to_png(path.string());
}

void WriteSvg(const fs::path& path)
{
    auto surface = Cairo::SvgSurface::create(path.string(), 128, 128);
    PaintIcon(Cairo::Context::create(surface), 128);
    surface->finish();
}

// Bitmaps have no transparency: the picture is flattened onto the about
// box's white.
void WriteBmpOnWhite(const fs::path& path, int size)
{
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, size, size);
    auto cr = Cairo::Context::create(surface);
    cr->set_source_rgb(1, 1, 1);
    cr->paint();
    PaintIcon(cr, size);
    surface->flush();
    Gdk::Pixbuf::create(surface, 0, 0, size, size)->save(path.string(), "bmp");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vornix-icongen <icons folder>\n";
        return 2;
    }
    Glib::init();
    Gdk::wrap_init();
    try {
        const fs::path folder = argv[1];
        fs::create_directories(folder);
        for (int size : {16, 32, 48, 128}) WritePng(folder / ("vornix-" + std::to_string(size) + ".png"), size);
        WriteSvg(folder / "vornix.svg");
        WriteBmpOnWhite(folder / "vornix-32.bmp", 32);
    } catch (const std::exception& e) {
        std::cerr << "vornix-icongen: " << e.what() << '\n';
        return 1;
    } catch (const Glib::Error& e) {
        std::cerr << "vornix-icongen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
