#include "platform/store/FileWatch.h"

#include <giomm/file.h>
#include <glibmm/main.h>

TFileWatch::TFileWatch(const std::string& path, std::function<void()> onChange) : onChange_(std::move(onChange))
{
    monitor_ = Gio::File::create_for_path(path)->monitor_file(Gio::FILE_MONITOR_WATCH_MOVES);
    // A change is followed at once, not once a second.
    monitor_->set_rate_limit(50);
    monitor_->signal_changed().connect([this](const Glib::RefPtr<Gio::File>&, const Glib::RefPtr<Gio::File>&,
                                              Gio::FileMonitorEvent event) {
        if (event == Gio::FILE_MONITOR_EVENT_DELETED || event == Gio::FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED ||
            event == Gio::FILE_MONITOR_EVENT_PRE_UNMOUNT || event == Gio::FILE_MONITOR_EVENT_UNMOUNTED)
            return;
        // One write makes several events: the file is read once after them.
        pending_.disconnect();
        pending_ = Glib::signal_timeout().connect(
            [this] {
                onChange_();
                return false;
            },
            30);
    });
}

TFileWatch::~TFileWatch()
{
    pending_.disconnect();
    monitor_->cancel();
}
