/*
 * Runs a component's timer as a GLib timeout source that exists while the timer is enabled.
 */
#include "platform/vcl/Timer.h"

#include <glibmm/main.h>

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Interval and Idle are read when connecting, so later changes wait for the next enabling.
    connection_.disconnect();
    if (enabled_)
        connection_ = Glib::signal_timeout().connect([this] { return Tick(); }, Interval,
                                                     Idle ? Glib::PRIORITY_DEFAULT_IDLE : Glib::PRIORITY_DEFAULT);
}

bool TTimer::Tick()
{
    if (OnTimer) OnTimer(this);
    return enabled_;  // a handler that disabled the timer ends the source
}
