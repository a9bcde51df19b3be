#pragma once
// A timer: fires OnTimer every Interval ms while enabled. Enabling a timer
// that is already enabled does not restart its interval.
#include <sigc++/connection.h>

#include "platform/vcl/Component.h"

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner) : TComponent(owner) {}
    ~TTimer() override { connection_.disconnect(); }

    unsigned Interval = 1000;
    // Fires only when the main loop has nothing else waiting (input,
    // drawing, the engine's messages); set before enabling.
    bool Idle = false;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

private:
    bool Tick();
    bool enabled_ = false;
    sigc::connection connection_;
};
