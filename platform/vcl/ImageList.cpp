#include "platform/vcl/ImageList.h"

#include "platform/base/Error.h"

TImageList::TImageList(TComponent* owner, int width, int height) : TComponent(owner), width_(width), height_(height)
{
}

TImageList::~TImageList()
{
    // Moved out first: a control told of the end may unregister itself.
    std::vector<Link> links = std::move(links_);
    for (const Link& link : links) link.freed();
}

int TImageList::Add(const TBitmap& bitmap)
{
    if (bitmap.Width() < width_ || bitmap.Height() < height_) throw Exception(PlatformMessages::InvalidImageSize);
    const int first = Count();
    // Each cell is a copy, so the list keeps nothing of the caller's bitmap.
    // Rows below the first cell height are not part of any cell.
    GuardBitmap([&] {
        for (int x = 0; x + width_ <= bitmap.Width(); x += width_)
            images_.push_back(Gdk::Pixbuf::create_subpixbuf(bitmap.Pixbuf(), x, 0, width_, height_)->copy());
    });
    Changed();
    return first;
}

void TImageList::Clear()
{
    images_.clear();
    Changed();
}

Glib::RefPtr<Gdk::Pixbuf> TImageList::Get(int index) const
{
    if (index < 0 || index >= Count()) return {};
    return images_[index];
}

void TImageList::RegisterChanges(const void* client, std::function<void()> changed, std::function<void()> freed)
{
    UnRegisterChanges(client);
    links_.push_back(Link{client, std::move(changed), std::move(freed)});
}

void TImageList::UnRegisterChanges(const void* client)
{
    std::erase_if(links_, [client](const Link& link) { return link.client == client; });
}

void TImageList::Changed()
{
    for (const Link& link : std::vector<Link>(links_)) link.changed();
    if (OnChange) OnChange(this);
}
