// Site icons from strangers' bytes (a site's icon, a shortcut's IconFile)
// through our checks and GdkPixbuf's loaders: an icon of the asked size or
// none; never a crash, a sanitizer report or a giant allocation.
#include <cstdlib>
#include <string>

#include "platform/vcl/SiteIcon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const int scale : {1, 2}) {
        const SiteIcon icon = DecodeSiteIcon(bytes, scale);
        if (!icon) continue;
        if (icon->get_width() != kSiteIconSize * scale || icon->get_height() != kSiteIconSize * scale) std::abort();
        if (SiteIconDataUrl(icon).rfind("data:image/png;base64,", 0) != 0) std::abort();
    }
    return 0;
}
