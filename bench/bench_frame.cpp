// What a live resize costs the program at each step: one layout pass of the
// main window at a new width (the aligned controls, then the width-dependent
// ones of the resize handler) plus the toolbar's repaint at that width,
// which reads its bitmap from the theme and draws the title. The window
// manager's own work and the compositor are not counted. Run on a display:
//   xvfb-run -a build/bench/bench_frame
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtkmm.h>
#include <vector>

#include "app/MAIN.h"
#include "bench/BenchHome.h"
#include "bench/BenchWindow.h"
#include "platform/vcl/Application.h"

namespace {
using Clock = std::chrono::steady_clock;

struct Figures {
    double median, p90;
};

template <class F>
Figures Microseconds(int runs, F f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f(i);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return {times[runs / 2], times[runs * 9 / 10]};
}
}  // namespace

int main(int argc, char** argv)
{
    const BenchHome sandbox;
    TMainForm* form = CreateBenchWindow(argc, argv);
    form->Show();
    while (gtk_events_pending()) gtk_main_iteration();
    form->Label3->SetCaption("Vornix ベンチマーク — a page title");

    constexpr int kRuns = 500;
    const int left = form->Left(), top = form->Top(), height = form->Height();
    // The path a size report from the window manager takes: new bounds held
    // by the form, its aligned children placed, then the resize handler.
    const auto step = [&](int i) {
        form->TWinControl::SetBounds(left, top, 800 + i % 300, height);
        form->ToolBarPanel->Repaint();
    };
    const Figures layout = Microseconds(kRuns, [&](int i) { form->TWinControl::SetBounds(left, top, 800 + i % 300, height); });
    const Figures both = Microseconds(kRuns, step);

    std::printf("Layout pass at a new width:                 median %7.1f us, 90th percentile %7.1f us\n",
                layout.median, layout.p90);
    std::printf("Layout pass + toolbar repaint at new width: median %7.1f us, 90th percentile %7.1f us "
                "(goal: under 4000 us)\n",
                both.median, both.p90);
    Application().DestroyComponent(form);
    return 0;
}
