#pragma once
// The icon an Internet shortcut names for its page (IconFile=, IconIndex=,
// as Windows writes them): an http or https address, fetched once and kept
// in a small cache of ours beside the engine's record of icons, or a local
// ".ico" file that is a regular file. Files are read and pictures decoded
// on a worker thread; whatever is wrong with either gives no icon.
#include <functional>
#include <string>

#include "platform/vcl/SiteIcon.h"

// Where the engine keeps its record of sites' icons, in the cache folder,
// and beside it (in "Shortcuts") the shortcuts' icons we fetched.
std::string SiteIconFolder();

// The file of our cache that keeps the icon fetched from `url`.
std::string ShortcutIconCacheFile(const std::string& url);

// `done` gets, on the main thread, the icon that `iconFile` and `iconIndex`
// name, or null. An http(s) icon is fetched only when none is cached for
// its address, and only while ShortcutIconFetching(); a failed fetch is
// cached too, as none, so each icon is fetched once. IconIndex picks an
// icon of a program's resources on Windows: a ".ico" file holds one (index
// 0), a site's icon is written with 0 or 1; any other value names none.
void LoadShortcutIcon(const std::string& iconFile, const std::string& iconIndex, int scale,
                      std::function<void(SiteIcon)> done);

// `done` gets, on the main thread, the icon at the http(s) address `url`
// at `scale`: from our cache, or fetched once and kept there (a failed
// fetch as none) when `fetch` allows; null for none.
void LoadWebIcon(const std::string& url, int scale, bool fetch, std::function<void(SiteIcon)> done);

// The Internet options' switch: whether the shortcuts' icons are fetched
// from the web (on by default).
bool ShortcutIconFetching();
void SetShortcutIconFetching(bool fetch);

// Empties our cache of fetched icons.
void ClearShortcutIcons();
