// Paint costs of the drawn chrome, and the time from process start to the
// main window's first complete paint. Run on a display, e.g.
//   xvfb-run -a build/bench/bench_paint
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtkmm.h>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "app/MAIN.h"
#include "bench/BenchWindow.h"
#include "platform/vcl/Application.h"

namespace {
using Clock = std::chrono::steady_clock;

// Seconds since this process started, from the kernel's record of it.
double SecondsSinceProcessStart()
{
    // Gives the system's uptime less the moment this process started, both counted from boot. An
    // uptime of 5000.30 s and a start at tick 499990 of 100 Hz, 4999.90 s, make 0.40 s.
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses and may itself hold spaces or
    // parentheses, so reading starts two characters past the last one. The first word read is then
    // field 3, and the start time is field 22.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) startTicks = std::stoull(field);
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    return uptime - double(startTicks) / sysconf(_SC_CLK_TCK);
}

// Times each call on its own. `runs` must be at least 1; for an even number the upper of the two
// middle values is taken, index 1000 of 2000.
template <class F>
double MedianMicroseconds(int runs, F f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[runs / 2];
}
}  // namespace

int main(int argc, char** argv)
{
    TMainForm* form = CreateBenchWindow(argc, argv);
    bool painted = false;
    double firstPaint = 0;
    // Connected before Show so that the first draw cannot be missed, and after the default handler
    // so that the time includes the drawing. Later draws leave the figure alone.
    form->Window().signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
            if (!painted) firstPaint = SecondsSinceProcessStart();
            painted = true;
            return false;
        },
        true);
    form->Show();
    while (!painted) gtk_main_iteration();

    // Set only now, so that the title is not part of the first paint but is drawn in each toolbar
    // repaint below.
    form->Label3->SetCaption("Vornix ベンチマーク — a page title");
    const double highlight = MedianMicroseconds(2000, [&] { form->BackButton->ShowHighlight(); });
    const double toolbar = MedianMicroseconds(500, [&] { form->ToolBarPanel->Repaint(); });

    std::printf("ShowHighlight, 34 x 34 button:      %8.1f us (median of 2000)\n", highlight);
    std::printf("Toolbar paint, 872 x 75 with title: %8.1f us (median of 500)\n", toolbar);
    // The tick rate is printed because it limits the figure: at 100 Hz the start is known only to
    // 10 ms.
    std::printf("Process start to first paint:       %8.1f ms (clock tick %ld Hz)\n", firstPaint * 1000,
                sysconf(_SC_CLK_TCK));
    Application().DestroyComponent(form);
    return 0;
}
