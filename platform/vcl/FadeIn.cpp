/*
 * Raises a form's opacity one step per Tick, which Start calls first and the timer repeats.
 */
#include "platform/vcl/FadeIn.h"

TFadeIn::TFadeIn(TComponent* owner, TForm& form, int first, int last)
    : TTimer(owner), form_(form), first_(first), last_(last)
{
    Interval = 10;
    OnTimer = [this](TObject*) { Tick(); };
}

void TFadeIn::Start()
{
    SetEnabled(false);
    step_ = 0;
    Tick();
    // A one-step fade is already over here.
    SetEnabled(step_ < Steps());
}

void TFadeIn::Tick()
{
    form_.SetAlphaBlendValue(StepAlpha(step_));
    if (++step_ >= Steps()) SetEnabled(false);
}
