/*
 * Builds matching halves of a fixture: shortcut files in several encodings, and the server pages
 * they should open. The list of favorites ties them together, as its paths become the page keys. A
 * path changed in the list must therefore change in the writer too.
 */
#include "support/WindowsFavorites.h"

#include <glib.h>

#include <stdexcept>

#include "platform/base/Text.h"

namespace test {

namespace {

std::string ToUtf7(const std::string& utf8)
{
    // UTF-7 output differs in length from its input, so the converter reports the byte count.
    gsize written = 0;
    gchar* utf7 = g_convert(utf8.data(), static_cast<gssize>(utf8.size()), "UTF-7", "UTF-8", nullptr, &written, nullptr);
    if (!utf7) throw std::runtime_error("no UTF-7 converter");
    std::string bytes(utf7, written);
    g_free(utf7);
    return bytes;
}


}  // namespace

const std::vector<WindowsFavorite>& WindowsFavorites()
{
    // By name without regard to case: ASCII first, then kana, then kanji.
    static const std::vector<WindowsFavorite> favorites = {
        {"BOM付き", "/%E3%83%9C%E3%83%A0", "ボムのページ"},
        {"SJIS名前", "/sjis-name", "名前のページ"},
        {"シフトJIS", "/%E6%97%A5%E6%9C%AC%E8%AA%9E?q=%E3%83%86%E3%82%B9%E3%83%88", "日本語のページ"},
        {"ワイド", "/%ED%95%9C%EA%B5%AD", "韓国語のページ"},
        {"大文字拡張子", "/upper", "大文字のページ"},
    };
    return favorites;
}

void WriteWindowsFavorites(const fs::path& folder, const std::string& base)
{
    // The file holds CP932 bytes while the list expects percent-encoded UTF-8, so a reader has to
    // convert.
    WriteFile(folder / "シフトJIS.url", Shortcut(base + ToAnsi("/日本語?q=テスト")));
    // CP932 has no Hangul: Windows writes "?" in the ANSI URL and the whole
    // URL in the wide section.
    WriteFile(folder / "ワイド.url", "[DEFAULT]\r\nBASEURL=" + base + "/??\r\n" + Shortcut(base + "/??") +
                                        "[InternetShortcut.W]\r\nURL=" + ToUtf7(base + "/한국") + "\r\n");
    WriteFile(folder / "BOM付き.url", "\xEF\xBB\xBF" + Shortcut(base + "/ボム"));
    // Only the file name is in CP932 here; the URL inside is plain ASCII.
    WriteFile(folder / (ToAnsi("SJIS名前") + ".url"), Shortcut(base + "/sjis-name"));
    WriteFile(folder / "大文字拡張子.URL", Shortcut(base + "/upper"));
}

std::map<std::string, HttpResponse> WindowsFavoritePages()
{
    std::map<std::string, HttpResponse> pages;
    // Keys drop the query: "/a?q=b" is stored as "/a", and a path without "?" stays whole.
    for (const WindowsFavorite& f : WindowsFavorites())
        pages.emplace(f.path.substr(0, f.path.find('?')), HttpResponse::Html("<title>" + f.title + "</title>" + f.shown));
    return pages;
}

}  // namespace test
