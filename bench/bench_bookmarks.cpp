// Importing a bookmark file of 10,000 pages in 100 folders (Japanese names,
// as Chrome writes them) into an empty Favorites folder, from reading the
// file to the last shortcut on the disk; then exporting the folder again.
// Goal: the import within a second. Run anywhere, e.g.
//   build/bench/bench_bookmarks
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchHome.h"
#include "favorites/BookmarkTransfer.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;
// The counts multiply: 100 folders of 100 pages make the 10,000 links. Five runs, an odd number,
// give the median a true middle value.
constexpr int kFolders = 100, kPagesPerFolder = 100, kRuns = 5;

// Builds the whole file in memory, one nested list per folder. Page titles repeat from folder to
// folder, but each address is unique: folder 3, page 7 links to /3/7.
std::string BookmarkFile()
{
    std::string html =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
    for (int f = 0; f < kFolders; ++f) {
        html += "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000000\">フォルダー " + std::to_string(f) +
                "</H3>\n    <DL><p>\n";
        // The ampersands are written as entities, as HTML requires, so the query stands for
        // q=a&r=b once decoded.
        for (int p = 0; p < kPagesPerFolder; ++p)
            html += "        <DT><A HREF=\"https://example.com/" + std::to_string(f) + "/" + std::to_string(p) +
                    "?q=a&amp;r=b\" ADD_DATE=\"1700000000\" ICON=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQ\">"
                    "ページ " + std::to_string(p) + " &amp; 記事</A>\n";
        html += "    </DL><p>\n";
    }
    return html + "</DL><p>\n";
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; of five values it
// returns the third smallest, of an even count the upper of the middle two.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main()
{
    BenchHome home;
    const fs::path file = home.Path() / "bookmarks.html";
    test::WriteFile(file, BookmarkFile());
    const fs::path favorites = DefaultFavoritesDir();
    std::vector<double> imports, exports;
    for (int run = 0; run < kRuns; ++run) {
        // Emptied before the clock starts, so every run imports into a bare folder and the
        // clearing is not counted.
        fs::remove_all(favorites);
        fs::create_directories(favorites);
        auto start = Clock::now();
        const std::string told = ImportBookmarks(file.string());
        imports.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (run == 0) std::printf("%s\n", told.c_str());
        // Restarted here so that printing the first run's message does not count towards the
        // export.
        start = Clock::now();
        ExportBookmarks((home.Path() / "exported.html").string());
        exports.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // The goal is only printed, not checked: the exit status is 0 however long the import took.
    std::printf("import of %d pages in %d folders: median %.0f ms, slowest %.0f ms (goal: at most 1000 ms)\n",
                kFolders * kPagesPerFolder, kFolders, Median(imports), *std::max_element(imports.begin(), imports.end()));
    std::printf("export of the same folder: median %.0f ms\n", Median(exports));
    return 0;
}
