#pragma once
// The steps of the program's start, for seeing where its time goes: with
// VORNIX_TRACE_START set in the environment, each step is printed on stderr
// with the milliseconds since the process started (to the kernel's clock
// tick); otherwise nothing, unless a benchmark takes the steps itself.
#include <functional>

// A step of the start has ended: `step` names it in a word or with dashes.
void TraceStartStep(const char* step);
// Each step goes to `sink` from now on, instead of stderr.
void SetStartTraceSink(std::function<void(const char* step)> sink);
