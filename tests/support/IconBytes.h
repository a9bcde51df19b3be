#pragma once
// Icons for the site icon tests, drawn here: one colour throughout, as PNG
// or ICO bytes, and pictures that are no icon.
#include <cairomm/surface.h>

#include <map>
#include <string>

#include "platform/vcl/Types.h"
#include "support/HttpServer.h"

namespace test {

// A `side` x `side` picture of `color`, as the bytes of a file of `type`
// ("png" or "ico").
std::string SolidIcon(TColor color, int side, const std::string& type);
// An ICO file holding two images: `small` at 16 x 16, `large` at 32 x 32.
std::string TwoSizeIco(TColor small, TColor large);
// An SVG picture of endless nested uses: a "billion laughs" of shapes.
std::string SvgBomb();
// Pages for a server: `path`, titled `title`, whose icon is 16 x 16 pixels
// of `color`, at `path` + ".ico".
std::map<std::string, HttpResponse> PageWithIcon(const std::string& path, const std::string& title, TColor color);
// The colour of the site icon's pixel at (x, y) in its laid-out pixels; the
// icon's device pixels are sampled at its scale.
TColor IconPixel(const Cairo::RefPtr<Cairo::ImageSurface>& icon, int x, int y);

}  // namespace test
