#pragma once
// A list of equal-sized images (cells), addressed by index.
#include <functional>
#include <gdkmm/pixbuf.h>
#include <vector>

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Component.h"

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner, int width = 16, int height = 16);
    ~TImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    // Adds the bitmap without a mask. A bitmap wider than a cell fills as
    // many cells as it holds whole; one smaller than a cell is refused with
    // the platform's image-size error. Returns the index of its first cell.
    int Add(const TBitmap& bitmap);
    void Clear();
    // The cell at `index`, or null when there is none.
    Glib::RefPtr<Gdk::Pixbuf> Get(int index) const;

    // Raised after every change, so the controls that show the images redraw.
    TNotifyEvent OnChange;

    // A control that shows the images follows the list here, leaving
    // OnChange to the program: `changed` runs after every change, `freed`
    // when the list is destroyed while the control still uses it.
    void RegisterChanges(const void* client, std::function<void()> changed, std::function<void()> freed);
    void UnRegisterChanges(const void* client);

private:
    struct Link {
        const void* client;
        std::function<void()> changed;
        std::function<void()> freed;
    };
    void Changed();

    int width_, height_;
    std::vector<Glib::RefPtr<Gdk::Pixbuf>> images_;
    std::vector<Link> links_;
};
