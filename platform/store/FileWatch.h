#pragma once
// Tells a running program that a file it follows changed: another program
// (the Internet options) wrote a setting, or cleared a list, it keeps. Files
// are replaced whole, so the watch is of the name in its folder.
#include <functional>
#include <string>

#include <giomm/filemonitor.h>
#include <glibmm/refptr.h>

class TFileWatch {
public:
    // Runs `onChange` on the main thread once a write of `path` is done.
    TFileWatch(const std::string& path, std::function<void()> onChange);
    ~TFileWatch();
    TFileWatch(const TFileWatch&) = delete;
    TFileWatch& operator=(const TFileWatch&) = delete;

private:
    std::function<void()> onChange_;
    Glib::RefPtr<Gio::FileMonitor> monitor_;
    sigc::connection pending_;
};
