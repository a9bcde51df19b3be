// Building the side panel's favorites tree from a large Favorites folder,
// against the floor of only listing and reading the same files. Run on a
// display, e.g.
//   xvfb-run -a build/bench/bench_favorites
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtkmm.h>
#include <string>
#include <vector>

#include "app/MAIN.h"
#include "platform/Application.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kTopFolders = 10, kSubFolders = 4, kSubSubFolders = 5, kPagesPerFolder = 50;
constexpr int kRuns = 7;

// A shortcut as the shell writes it, icon and property lines included.
std::string Shortcut(const std::string& url)
{
    return "[DEFAULT]\r\nBASEURL=" + url + "\r\n[InternetShortcut]\r\nURL=" + url +
           "\r\nIDList=\r\nIconFile=http://example.com/favicon.ico\r\nIconIndex=1\r\n"
           "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n";
}

// 10 folders of 4 of 5: 200 folders at the third level with 50 shortcuts
// each.
int MakeFavorites(const fs::path& root)
{
    int pages = 0;
    for (int a = 0; a < kTopFolders; ++a)
        for (int b = 0; b < kSubFolders; ++b)
            for (int c = 0; c < kSubSubFolders; ++c) {
                const fs::path folder =
                    root / ("Folder " + std::to_string(a)) / ("Sub " + std::to_string(b)) / ("Topic " + std::to_string(c));
                fs::create_directories(folder);
                for (int p = 0; p < kPagesPerFolder; ++p, ++pages) {
                    const std::string name = "Page " + std::to_string(p) + " of topic " + std::to_string(c);
                    std::ofstream(folder / (name + ".url"), std::ios::binary)
                        << Shortcut("http://example.com/" + std::to_string(pages) + "/index.html");
                }
            }
    return pages;
}

// The floor: list every folder and read every file whole, nothing more.
long ReadAll(const std::string& folder)
{
    long bytes = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    char buffer[4096];
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        if (entry->d_type == DT_DIR) {
            bytes += ReadAll(path);
            continue;
        }
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes += n;
        close(fd);
    }
    closedir(dir);
    return bytes;
}

// The median time of f, each run after an untimed `prepare`.
template <class P, class F>
double MedianMilliseconds(P prepare, F f)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        const auto t0 = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

void RunUntilIdle()
{
    while (gtk_events_pending()) gtk_main_iteration();
}
}  // namespace

int main(int argc, char** argv)
{
    std::string temp = (fs::temp_directory_path() / "vornix-bench-XXXXXX").string();
    if (!mkdtemp(temp.data())) return 1;
    const fs::path home = temp;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    EnsureUserRegistry();
    const fs::path favorites = home / "Favorites";
    const int pages = MakeFavorites(favorites);
    for (const char* key : {kShellFoldersKey, kUserShellFoldersKey}) {
        TRegistry registry;
        registry.OpenKey(key, false);
        registry.WriteString("Favorites", favorites.string());
    }

    fs::current_path(VORNIX_SOURCE_DIR);
    TApplication& app = Application();
    app.Initialize(argc, argv);
    app.Title = kAppTitle;
    auto* form = TComponent::Create<TMainForm>(&app);
    app.MainForm = form;
    RunUntilIdle();

    const double load = MedianMilliseconds([&] { form->TreeView1->Items().Clear(); }, [&] {
        form->LoadFavorites();
        RunUntilIdle();
    });
    const int nodes = form->TreeView1->Items().Count();
    long bytes = 0;
    const double floor = MedianMilliseconds([] {}, [&] { bytes = ReadAll(favorites.string()); });

    std::printf("Favorites: %d shortcuts in %d folders, %ld bytes; tree of %d nodes\n", pages,
                kTopFolders * (1 + kSubFolders * (1 + kSubSubFolders)), bytes, nodes);
    std::printf("LoadFavorites, then idle:       %8.1f ms (median of %d)\n", load, kRuns);
    std::printf("Listing and reading the files:  %8.1f ms (median of %d)\n", floor, kRuns);
    std::printf("Ratio:                          %8.2f (goal: at most 2)\n", load / floor);

    app.DestroyComponent(form);
    fs::remove_all(home);
    return 0;
}
