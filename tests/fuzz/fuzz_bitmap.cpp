// Bitmap loading and drawing through our own code on any file: a bitmap
// within the size a skin may have, or the platform's error; never a crash.
#include <gdkmm/wrap_init.h>
#include <glibmm/init.h>

#include <cstdlib>

#include "FuzzFile.h"
#include "platform/base/Error.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFile file(".bmp");
    static const bool initialised = [] {
        Glib::init();
        Gdk::wrap_init();
        return true;
    }();
    (void)initialised;
    TBitmap bitmap;
    try {
        bitmap.LoadFromFile(file.Write(data, size));
    } catch (const Exception&) {
        return 0;
    }
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || bitmap.Width() > 8192 || bitmap.Height() > 8192) std::abort();
    TCanvas canvas;
    canvas.SetSize(40, 20);
    try {
        canvas.StretchDraw(TRect{0, 0, 40, 20}, bitmap);
        canvas.CopyRect(TRect{0, 0, 20, 20}, bitmap, TRect{1, 0, 2, bitmap.Height()});
    } catch (const Exception&) {
    }
    (void)canvas.Pixel(0, 0);
    return 0;
}
