/*
 * Loads a BMP file into a pixbuf and reads colours back from it. A load first maps the given path
 * to one that exists on disk, letter case aside, then reads all bytes, checks the signature and
 * lets the GDK loader decode them. Failures on the way are thrown as the platform's exceptions,
 * while reading a pixel never throws for a bad position.
 */
#include "platform/Bitmap.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gdkmm/pixbufloader.h>
#include <iterator>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "platform/Error.h"

namespace fs = std::filesystem;

// An existing path comes back untouched. Otherwise each part is matched in turn: with
// /data/pic.bmp on disk, /Data/Pic.BMP becomes /data, then /data/pic.bmp. If a part has no match,
// the original path is returned, so the caller's open fails under the name it was given.
std::string ResolvePathCase(const std::string& path)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) == 0) return path;
    fs::path p(path);
    fs::path resolved = p.is_absolute() ? p.root_path() : fs::path();
    for (const auto& part : p.relative_path()) {
        fs::path exact = resolved / part;
        std::error_code ec;
        if (fs::exists(exact, ec) || part == "." || part == "..") {
            resolved = exact;
            continue;
        }
        bool found = false;
        // An unreadable folder sets ec, which ends the loop and counts as no match.
        for (fs::directory_iterator it(resolved.empty() ? fs::path(".") : resolved, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (strcasecmp(it->path().filename().c_str(), part.c_str()) == 0) {
                resolved /= it->path().filename();
                found = true;
                break;
            }
        }
        if (!found) return path;
    }
    return resolved.string();
}

namespace {
// Reads a whole file, or throws the platform's file-open error with the
// system's reason.
std::vector<unsigned char> ReadWholeFile(const std::string& shownPath, const std::string& onDisk)
{
    struct stat st;
    if (::stat(onDisk.c_str(), &st) != 0)
        throw Exception(PlatformMessages::FileOpen(shownPath, PlatformMessages::SystemReason(errno)));
    // Opening a directory as a stream can succeed on Linux, so it is refused here.
    if (S_ISDIR(st.st_mode))
        throw Exception(PlatformMessages::FileOpen(shownPath, PlatformMessages::SystemReason(EISDIR)));
    std::ifstream in(onDisk, std::ios::binary);
    if (!in) throw Exception(PlatformMessages::FileOpen(shownPath, PlatformMessages::SystemReason(errno ? errno : EACCES)));
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

void TBitmap::LoadFromFile(const std::string& path)
{
    const std::vector<unsigned char> bytes = ReadWholeFile(path, ResolvePathCase(path));
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') throw Exception(PlatformMessages::InvalidBitmap);
    try {
        auto loader = Gdk::PixbufLoader::create("bmp");
        loader->write(bytes.data(), bytes.size());
        loader->close();
        auto pixbuf = loader->get_pixbuf();
        if (!pixbuf) throw Exception(PlatformMessages::InvalidBitmap);
        // Bitmaps are opaque: an alpha channel some writers add is dropped.
        if (pixbuf->get_has_alpha()) {
            auto opaque = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, pixbuf->get_width(), pixbuf->get_height());
            pixbuf->composite_color(opaque, 0, 0, pixbuf->get_width(), pixbuf->get_height(), 0, 0, 1, 1,
                                    Gdk::INTERP_NEAREST, 255, 0, 0, 1, 0, 0);
            pixbuf = opaque;
        }
        // Assigned only after decoding succeeds, so a failed load keeps the previous image.
        pixbuf_ = pixbuf;
    } catch (const Glib::Error&) {
        throw Exception(PlatformMessages::InvalidBitmap);
    }
}

TColor TBitmap::Pixel(int x, int y) const
{
    if (!pixbuf_ || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    // Rows may be padded, hence the rowstride: with 3 channels and a rowstride of 12, pixel (2, 1)
    // starts at byte 12 + 6 = 18.
    const guint8* p = pixbuf_->get_pixels() + y * pixbuf_->get_rowstride() + x * pixbuf_->get_n_channels();
    return RGBColor(p[0], p[1], p[2]);
}
