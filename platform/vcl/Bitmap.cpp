#include "platform/vcl/Bitmap.h"

#include <gdkmm/pixbufloader.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/RegularFile.h"

namespace fs = std::filesystem;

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
// A skin never needs more. A bitmap claiming more (a kilobyte of RLE can
// claim gigabytes of pixels) is refused before it is decoded.
constexpr int kMaxSide = 8192;
constexpr long kMaxPixels = 16L << 20;
// Room for headers and palette beyond the largest pixel data a bitmap of
// its size can hold; the rest of a longer file is never read.
constexpr std::size_t kHeaderRoom = 1 << 20;
constexpr std::size_t kChunk = 64 * 1024;

// The file's descriptor, or the platform's file-open error with the
// system's reason. Anything but a regular file is no bitmap.
int BitmapFd(const TRegularFile& file, const std::string& shownPath)
{
    if (file.Fd() >= 0) return file.Fd();
    if (file.Error() != 0)
        throw Exception(PlatformMessages::FileOpen(shownPath, PlatformMessages::SystemReason(file.Error())));
    throw Exception(PlatformMessages::InvalidBitmapIn(shownPath));
}

// The width and height a BMP file claims, from its header alone: "BM",
// pixel data that starts within the first megabyte, an information header
// of one of the sizes BMP writers use, and a palette of at most 256
// colours. The decoder holds as many bytes as those fields claim before it
// reads them: 64 bytes claiming a 4 GB header, palette or offset must never
// reach it. Nothing for anything else. Read from the open file itself, the
// one that is then decoded.
struct ClaimedSize {
    std::int64_t width = 0, height = 0;
};
std::optional<ClaimedSize> ClaimedBmpSize(int fd)
{
    constexpr std::uint32_t kHeaderSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
    constexpr std::uint32_t kMaxColors = 256;
    unsigned char start[50] = {};
    const ssize_t n = pread(fd, start, sizeof start, 0);
    if (n < 18 || start[0] != 'B' || start[1] != 'M') return std::nullopt;
    const auto u16 = [&](int at) { return std::uint32_t(start[at] | start[at + 1] << 8); };
    const auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    if (u32(10) > kHeaderRoom) return std::nullopt;
    const std::uint32_t size = u32(14);
    if (std::find(std::begin(kHeaderSizes), std::end(kHeaderSizes), size) == std::end(kHeaderSizes))
        return std::nullopt;
    // Headers of 40 bytes and more give the palette's size at 46.
    if (size >= 40 && (n != sizeof start || u32(46) > kMaxColors)) return std::nullopt;
    // The oldest header holds its sides in 16 bits; the others in 32, the
    // height negative for rows stored top down.
    if (size == 12) {
        if (n < 22) return std::nullopt;
        return ClaimedSize{u16(18), u16(20)};
    }
    if (n < 26) return std::nullopt;
    const std::int64_t height = static_cast<std::int32_t>(u32(22));
    return ClaimedSize{static_cast<std::int32_t>(u32(18)), height < 0 ? -height : height};
}

// The bytes of the pixels `claimed` comes to; throws for a size beyond the
// limits.
std::size_t CheckedPixelBytes(const std::string& shownPath, const std::optional<ClaimedSize>& claimed)
{
    if (!claimed || claimed->width <= 0 || claimed->height <= 0 || claimed->width > kMaxSide ||
        claimed->height > kMaxSide || claimed->width * claimed->height > kMaxPixels)
        throw Exception(PlatformMessages::InvalidBitmapIn(shownPath));
    return std::size_t(claimed->width) * std::size_t(claimed->height) * 4;
}

// The bitmaps decoded last, with the bytes they were decoded from. The
// drawn panels read their file at every paint; bytes that are the same
// as last time need no second decoding, and a file changed on disk is
// decoded anew.
struct Decoded {
    std::string path;  // as found on disk
    std::vector<guint8> bytes;
    Glib::RefPtr<Gdk::Pixbuf> pixbuf;
};
constexpr std::size_t kRemembered = 32;            // more than a theme's bitmaps
constexpr std::size_t kRememberedBytes = 4 << 20;  // in all; a larger file is decoded each time
std::vector<Decoded>& DecodedBitmaps()
{
    static std::vector<Decoded> decoded;  // the latest first
    return decoded;
}

// The picture decoded from the file's bytes when they are the ones decoded
// last from that path; null otherwise. The file is read whole either way.
Glib::RefPtr<Gdk::Pixbuf> DecodedBefore(const std::string& onDisk, const TRegularFile& file)
{
    auto& decoded = DecodedBitmaps();
    const auto at = std::find_if(decoded.begin(), decoded.end(), [&](const Decoded& d) { return d.path == onDisk; });
    if (at == decoded.end() || static_cast<std::uint64_t>(file.Size()) != at->bytes.size()) return {};
    std::vector<guint8> bytes(at->bytes.size());
    std::size_t used = 0;
    while (used < bytes.size()) {
        const ssize_t n = pread(file.Fd(), bytes.data() + used, bytes.size() - used, static_cast<off_t>(used));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        used += static_cast<std::size_t>(n);
    }
    if (bytes != at->bytes) return {};
    std::rotate(decoded.begin(), at, at + 1);
    return decoded.front().pixbuf;
}

void RememberDecoded(const std::string& onDisk, std::vector<guint8> bytes, const Glib::RefPtr<Gdk::Pixbuf>& pixbuf)
{
    auto& decoded = DecodedBitmaps();
    std::erase_if(decoded, [&](const Decoded& d) { return d.path == onDisk; });
    std::size_t total = bytes.size();
    for (const Decoded& d : decoded) total += d.bytes.size();
    while (!decoded.empty() && (decoded.size() == kRemembered || total > kRememberedBytes)) {
        total -= decoded.back().bytes.size();
        decoded.pop_back();
    }
    decoded.insert(decoded.begin(), Decoded{onDisk, std::move(bytes), pixbuf});
}

bool ReadChunk(int fd, std::vector<guint8>& chunk, std::size_t limit, const std::string& shownPath)
{
    chunk.resize(std::min(kChunk, limit));
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Exception(PlatformMessages::InvalidBitmapIn(shownPath));
        chunk.resize(static_cast<std::size_t>(n));
        return n > 0;
    }
}
}  // namespace

void GuardBitmap(const std::function<void()>& work, const std::string& file)
{
    try {
        work();
    } catch (const Exception&) {
        throw;
    } catch (const Glib::Exception&) {
        throw Exception(file.empty() ? PlatformMessages::InvalidBitmap : PlatformMessages::InvalidBitmapIn(file));
    } catch (const std::exception&) {
        throw Exception(file.empty() ? PlatformMessages::InvalidBitmap : PlatformMessages::InvalidBitmapIn(file));
    }
}

void TBitmap::LoadFromFile(const std::string& path)
{
    const std::string onDisk = ResolvePathCase(path);
    const TRegularFile file(onDisk);
    const int fd = BitmapFd(file, path);
    std::size_t left = CheckedPixelBytes(path, ClaimedBmpSize(fd)) + kHeaderRoom;
    if (auto pixbuf = DecodedBefore(onDisk, file)) {
        pixbuf_ = std::move(pixbuf);
        return;
    }
    GuardBitmap([&] {
        auto loader = Gdk::PixbufLoader::create("bmp");
        std::vector<guint8> chunk, whole;
        bool remember = true;
        try {
            while (left > 0 && ReadChunk(fd, chunk, left, path)) {
                loader->write(chunk.data(), chunk.size());
                left -= chunk.size();
                remember = remember && whole.size() + chunk.size() <= kRememberedBytes;
                if (remember) whole.insert(whole.end(), chunk.begin(), chunk.end());
            }
        } catch (...) {
            // Ended all the same, so the loader never warns of a stream left open.
            try {
                loader->close();
            } catch (const Glib::Error&) {
            }
            throw;
        }
        loader->close();
        auto pixbuf = loader->get_pixbuf();
        if (!pixbuf) throw Exception(PlatformMessages::InvalidBitmapIn(path));
        // Bitmaps are opaque: an alpha channel some writers add is dropped.
        if (pixbuf->get_has_alpha()) {
            auto opaque = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, pixbuf->get_width(), pixbuf->get_height());
            pixbuf->composite_color(opaque, 0, 0, pixbuf->get_width(), pixbuf->get_height(), 0, 0, 1, 1,
                                    Gdk::INTERP_NEAREST, 255, 0, 0, 1, 0, 0);
            pixbuf = opaque;
        }
        pixbuf_ = pixbuf;
        // Only a file read to its end: a longer one was cut at the limit.
        if (remember && whole.size() == static_cast<std::uint64_t>(file.Size()))
            RememberDecoded(onDisk, std::move(whole), pixbuf);
    }, path);
}

void TBitmap::LoadFromResourceName(const std::string& name)
{
    GuardBitmap([&] { pixbuf_ = Gdk::Pixbuf::create_from_resource(name); });
}

TColor TBitmap::Pixel(int x, int y) const
{
    if (!pixbuf_ || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    const guint8* p = pixbuf_->get_pixels() + y * pixbuf_->get_rowstride() + x * pixbuf_->get_n_channels();
    return RGBColor(p[0], p[1], p[2]);
}
