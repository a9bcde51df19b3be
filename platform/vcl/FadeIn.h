#pragma once
// A form's fade-in: its opacity rises by 10 at each step, from `first` to
// `last`. Each step is a tick of a timer (every 10 ms) rather than a pause
// of the program, which keeps drawing and taking input meanwhile.
#include "platform/vcl/Form.h"
#include "platform/vcl/Timer.h"

class TFadeIn : public TTimer {
public:
    TFadeIn(TComponent* owner, TForm& form, int first, int last);

    // Sets the first step now; the timer sets the others.
    void Start();
    // The opacity of each step, and how many there are.
    int StepAlpha(int step) const { return first_ + kStep * step; }
    int Steps() const { return (last_ - first_) / kStep + 1; }

    static constexpr int kStep = 10;

private:
    void Tick();
    TForm& form_;
    int first_, last_;
    int step_ = 0;
};
