// The memory of the two ways to draw pages on a machine without a GPU
// render node, with a page whose text field has the focus, under XIM (the
// input path on which the engine's drawing without GL had left such pages
// white): the engine's default path (DMA-BUF buffers, GL emulated by the
// CPU) against the program's (no GL, pages in shared memory; the program
// keeps it and ties each view's input method to its top-level window).
// Each start is the bare WebKitGTK window (bare_webkit_window) in a fresh
// home, alternately on each path; prints the medians of the proportional
// memory (Pss) of the process and its engine processes at the load and a
// second later.
//   bench_drawing [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchClock.h"
#include "bench/BenchProgram.h"

namespace fs = std::filesystem;
using bench::Median;
using bench::Run;

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string page = (fs::temp_directory_path() / ("vornix-bench-field-" + std::to_string(getpid()) + ".html")).string();
    {
        const std::string html = "<!DOCTYPE html><meta charset='utf-8'><title>field</title>"
                                 "<form><input name=q autofocus> <button>検索</button></form>"
                                 "<p>あいうえお、日本語の段落です。</p>";
        std::FILE* file = std::fopen(page.c_str(), "wb");
        if (!file || std::fwrite(html.data(), 1, html.size(), file) != html.size() || std::fclose(file) != 0) return 1;
    }
    // XIM alone, as GTK picks it under a Japanese locale with no framework.
    setenv("GTK_IM_MODULE", "xim", 1);
    unsetenv("XMODIFIERS");
    unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    const std::string bare = (fs::canonical("/proc/self/exe").parent_path() / "bare_webkit_window").string();
    std::vector<double> loadDefault, settledDefault, loadOurs, settledOurs;
    Run({bare, page}, "pss");  // the file cache warmed
    for (int i = 0; i < runs; ++i) {
        const bench::Start engine = Run({bare, page}, "pss");
        const bench::Start ours = Run({bare, "--software", page}, "pss");
        if (!engine.Has("pss") || !ours.Has("pss")) {
            std::fprintf(stderr, "run %d did not end with its figures\n", i + 1);
            continue;
        }
        loadDefault.push_back(engine.values.at("pss-load")[0]);
        settledDefault.push_back(engine.values.at("pss")[0]);
        loadOurs.push_back(ours.values.at("pss-load")[0]);
        settledOurs.push_back(ours.values.at("pss")[0]);
    }
    fs::remove(page);
    if (loadDefault.empty()) return 1;
    const auto MiB = [](double kb) { return kb / 1024.0; };
    std::printf("drawing a page with a focused field under XIM, medians of %zu runs (Pss of the process tree)\n",
                loadDefault.size());
    std::printf("  %-28s %9s %9s\n", "", "at load", "settled");
    std::printf("  %-28s %7.1f MiB %7.1f MiB\n", "engine's default (GL)", MiB(Median(loadDefault)),
                MiB(Median(settledDefault)));
    std::printf("  %-28s %7.1f MiB %7.1f MiB\n", "program's own (no GL)", MiB(Median(loadOurs)), MiB(Median(settledOurs)));
    std::printf("  %-28s %+7.1f MiB %+7.1f MiB\n", "program's less default's", MiB(Median(loadOurs) - Median(loadDefault)),
                MiB(Median(settledOurs) - Median(settledDefault)));
    return 0;
}
