#pragma once
// Tells a running program that the user's registry changed: another program
// (the Internet options) wrote a setting it follows. A write replaces the
// file whole, so the watch is of its name in the configuration folder.
#include <functional>

#include <giomm/filemonitor.h>
#include <glibmm/refptr.h>

class TRegistryWatch {
public:
    // Runs `onChange` on the main thread once a write is done.
    explicit TRegistryWatch(std::function<void()> onChange);
    ~TRegistryWatch();
    TRegistryWatch(const TRegistryWatch&) = delete;
    TRegistryWatch& operator=(const TRegistryWatch&) = delete;

private:
    std::function<void()> onChange_;
    Glib::RefPtr<Gio::FileMonitor> monitor_;
    sigc::connection pending_;
};
