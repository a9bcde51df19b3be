// Building the side panel's favorites tree from a large Favorites folder,
// against the floor of only listing and reading the same files; then both
// favorites trees (the side panel's and the dialogs') from two hostile
// folders: links that join again lower down, 30 levels of them, and 5,000
// nested folders. Run on a display, e.g.
//   xvfb-run -a build/bench/bench_favorites
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtkmm.h>
#include <string>
#include <vector>

#include "app/MAIN.h"
#include "bench/BenchHome.h"
#include "bench/BenchWindow.h"
#include "platform/store/FavoritesFolder.h"
#include "platform/store/Registry.h"
#include "platform/store/ShortcutIcons.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/TreeView.h"
#include "platform/web/SiteIcons.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kTopFolders = 10, kSubFolders = 4, kSubSubFolders = 5, kPagesPerFolder = 50;
constexpr int kRuns = 9;

// A shortcut as the shell writes it, icon and property lines included. Its
// icon is on this machine, on a port nothing listens on: no benchmark
// reaches the network.
std::string Shortcut(const std::string& url)
{
    return "[DEFAULT]\r\nBASEURL=" + url + "\r\n[InternetShortcut]\r\nURL=" + url +
           "\r\nIDList=\r\nIconFile=http://127.0.0.1:9/favicon.ico\r\nIconIndex=1\r\n"
           "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n";
}

// Every page of the tree below `node`.
void PageUrls(const TTreeNode& node, std::vector<std::string>& urls)
{
    if (node.Data()) urls.push_back(*node.Data());
    for (const auto& child : node.Children()) PageUrls(*child, urls);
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

// Wall time, and the processor time of this process in user and in kernel
// mode: on a busy machine the processor times hold steadier.
struct Cost {
    double wall = 0, user = 0, system = 0;
    Cost operator+(const Cost& o) const { return {wall + o.wall, user + o.user, system + o.system}; }
};

double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

Cost Measure(const std::function<void()>& f)
{
    rusage r0{}, r1{};
    getrusage(RUSAGE_SELF, &r0);
    const auto t0 = Clock::now();
    f();
    const auto t1 = Clock::now();
    getrusage(RUSAGE_SELF, &r1);
    return {std::chrono::duration<double, std::milli>(t1 - t0).count(), Ms(r1.ru_utime) - Ms(r0.ru_utime),
            Ms(r1.ru_stime) - Ms(r0.ru_stime)};
}

// The median of each figure on its own.
Cost Median(const std::vector<Cost>& costs)
{
    auto median = [&](double Cost::*figure) {
        std::vector<double> v;
        for (const Cost& c : costs) v.push_back(c.*figure);
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    return {median(&Cost::wall), median(&Cost::user), median(&Cost::system)};
}

void Print(const char* what, const Cost& c)
{
    std::printf("%-32s %8.1f ms wall, %7.1f ms user, %7.1f ms kernel\n", what, c.wall, c.user, c.system);
}

void RunUntilIdle()
{
    while (gtk_events_pending()) gtk_main_iteration();
}

void PointFavoritesAt(const fs::path& folder)
{
    TRegistry registry;
    registry.OpenKey(kShellFoldersKey, false);
    registry.WriteString("Favorites", folder.string());
}

// Both trees of a hostile folder, each against the goal of a second.
void RunHostile(TMainForm& form, const char* what, const fs::path& folder)
{
    PointFavoritesAt(folder);
    form.TreeView1->Items().Clear();
    RunUntilIdle();
    const Cost panel = Measure([&] {
        form.Favorites.LoadFavorites();
        RunUntilIdle();
    });
    std::size_t entries = 0;
    const Cost dialog = Measure([&] {
        const TFavoritesFolder::Entry tree = TFavoritesFolder::FromRegistry().Tree(true);
        std::function<void(const TFavoritesFolder::Entry&)> count = [&](const TFavoritesFolder::Entry& e) {
            entries += e.Children.size();
            for (const auto& child : e.Children) count(child);
        };
        count(tree);
    });
    std::printf("%s: side panel %d nodes, dialogs %zu entries\n", what, form.TreeView1->Items().Count(), entries);
    Print("  side panel, then idle:", panel);
    Print("  dialogs' folder tree:", dialog);
    // On a shared machine the processor time holds steady where the wall
    // time waits for other work.
    const auto cpu = [](const Cost& c) { return c.user + c.system; };
    std::printf("  goal: each under 1000 ms of processor time: %s\n",
                cpu(panel) < 1000 && cpu(dialog) < 1000 ? "met" : "MISSED");
}
}  // namespace

int main(int argc, char** argv)
{
    const BenchHome sandbox;
    const fs::path& home = sandbox.Path();
    const fs::path favorites = home / "Favorites";
    const int pages = MakeFavorites(favorites);
    test::MakeJoinedLinks(home / "Joined", 30, Shortcut("http://example.com/"));
    test::MakeFolderChain(home / "Deep", 5000);
    for (const char* key : {kShellFoldersKey, kUserShellFoldersKey}) {
        TRegistry registry;
        if (!registry.OpenKey(key, false)) return 1;
        registry.WriteString("Favorites", favorites.string());
    }

    SetShortcutIconFetching(false);
    TMainForm* form = CreateBenchWindow(argc, argv);
    form->Show();
    RunUntilIdle();

    // Taken in turns, so that both see the same load on the machine.
    std::vector<Cost> loads, idles, floors;
    long bytes = 0;
    for (int i = 0; i < kRuns; ++i) {
        form->TreeView1->Items().Clear();
        RunUntilIdle();
        const Cost scan = Measure([&] { form->Favorites.LoadFavorites(); });
        idles.push_back(Measure(RunUntilIdle));
        loads.push_back(scan + idles.back());
        floors.push_back(Measure([&] { bytes = ReadAll(favorites.string()); }));
    }
    const int folders = kTopFolders * (1 + kSubFolders * (1 + kSubSubFolders));
    const int nodes = form->TreeView1->Items().Count();
    const Cost load = Median(loads), floor = Median(floors);

    // The same with every page's icon known, shown, and with the theme
    // showing none, in turns.
    std::vector<std::string> urls;
    PageUrls(*form->TreeView1->Items().Top(0), urls);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    for (const std::string& url : urls) TSiteIcons::Shared().Learn(url, SiteIconAtScale(picture, ScreenScale()));
    cairo_surface_destroy(picture);
    std::vector<Cost> known, none;
    for (int i = 0; i < kRuns; ++i)
        for (const bool shown : {true, false}) {
            form->ShowsSiteIcons = shown;
            form->ShowSiteIcons();
            form->TreeView1->Items().Clear();
            RunUntilIdle();
            (shown ? known : none).push_back(Measure([&] {
                form->Favorites.LoadFavorites();
                RunUntilIdle();
            }));
        }

    std::printf("Favorites: %d shortcuts in %d folders, %ld bytes; tree of %d nodes; medians of %d runs\n", pages,
                folders, bytes, nodes, kRuns);
    if (nodes != 1 + folders + pages) std::printf("The tree is incomplete: the figures mean nothing.\n");
    Print("LoadFavorites, then idle:", load);
    Print("  of which the tree at idle:", Median(idles));
    Print("Listing and reading the files:", floor);
    std::printf("Ratio: %.2f wall, %.2f processor (goal: at most 1.3)\n", load.wall / floor.wall,
                (load.user + load.system) / (floor.user + floor.system));
    const Cost withIcons = Median(known), withoutIcons = Median(none);
    Print(("With all " + std::to_string(urls.size()) + " icons known:").c_str(), withIcons);
    Print("With no icons shown:", withoutIcons);
    std::printf("Icons known / none: %.2f wall, %.2f processor (goal: at most 1.05)\n",
                withIcons.wall / withoutIcons.wall,
                (withIcons.user + withIcons.system) / (withoutIcons.user + withoutIcons.system));

    RunHostile(*form, "Joined links, 30 levels", home / "Joined");
    RunHostile(*form, "Nested folders, 5,000 deep", home / "Deep");
    test::RemoveFolderChain(home / "Deep");

    Application().DestroyComponent(form);
    return 0;
}
