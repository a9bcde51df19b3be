#pragma once
// A bitmap read from a Windows BMP file. Only real BMP files are accepted:
// a PNG renamed to .bmp is not a bitmap.
#include <functional>
#include <gdkmm/pixbuf.h>
#include <string>

#include "platform/vcl/Types.h"

class TBitmap {
public:
    TBitmap() = default;
    // Throws the platform's file-open error for a file that cannot be
    // opened and its invalid-bitmap error, naming the file, for one that is
    // not a BMP, or
    // claims more than 8192 pixels on a side or 16 M pixels in all (no
    // skin needs that much); those are refused before they are decoded.
    // The file is read at every call, but bytes the same as those last
    // decoded from it give that picture again, shared, without decoding:
    // the panels that read their file at every paint decode it once.
    void LoadFromFile(const std::string& path);
    // The bitmap compiled into the program under `name`, a resource path
    // ("/io/github/.../x.bmp"); throws the invalid-bitmap error when there
    // is none.
    void LoadFromResourceName(const std::string& name);
    void Assign(Glib::RefPtr<Gdk::Pixbuf> pixbuf) { pixbuf_ = std::move(pixbuf); }

    bool Empty() const { return !pixbuf_; }
    int Width() const { return pixbuf_ ? pixbuf_->get_width() : 0; }
    int Height() const { return pixbuf_ ? pixbuf_->get_height() : 0; }
    TColor Pixel(int x, int y) const;
    const Glib::RefPtr<Gdk::Pixbuf>& Pixbuf() const { return pixbuf_; }

private:
    Glib::RefPtr<Gdk::Pixbuf> pixbuf_;
};

// Runs `work`, a drawing library's work with bitmaps: whatever the library
// fails with (cairo refuses images over 32767 pixels on a side, memory runs
// out) becomes the platform's invalid-bitmap error, naming `file` when one
// is given, which the error box shows while the program goes on.
void GuardBitmap(const std::function<void()>& work, const std::string& file = "");

// Finds `path` on disk, matching each component without regard to case
// when the exact spelling does not exist, as theme files written for a
// case-blind file system expect. Returns `path` unchanged when nothing matches.
std::string ResolvePathCase(const std::string& path);
