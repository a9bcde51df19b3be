// Favorites from other browsers: a Firefox, a Chrome and a Shift_JIS export
// read into the Favorites folder through the command menu, shown by the
// side panel's tree; names made safe as the add dialog makes them, free
// names for those taken, nothing written outside the folder; exporting and
// importing again gives the same tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include "favorites/BookmarkTransfer.h"
#include "platform/store/FavoritesFolder.h"
#include "support/BookmarkFixtures.h"
#include "support/MainWindow.h"
#include "support/TreeRows.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

// The "URL=" line of a shortcut.
std::string UrlOf(const fs::path& file)
{
    const std::string text = ReadFile(file);
    const size_t at = text.find("URL=");
    return at == std::string::npos ? "" : text.substr(at + 4, text.find("\r\n", at) - at - 4);
}

// Every entry below `folder`, depth first, with a shortcut's address:
// "ブックマーク バー/Google.url <https://www.google.co.jp/>".
std::string Listing(const fs::path& folder)
{
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), folder).string();
        lines.push_back(it->is_directory() ? rel + "/" : rel + " <" + UrlOf(it->path()) + ">");
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class BookmarkTransfer : public MainWindowTest {
protected:
    void TearDown() override
    {
        TFavoritesPanel::ChooseFileSink = nullptr;
        MainWindowTest::TearDown();
    }
    std::string Fixture(const std::string& name, const std::string& bytes)
    {
        const fs::path file = dir.Path() / name;
        WriteFile(file, bytes);
        return file.string();
    }
};

}  // namespace

// Through the command menu with the real pointer; the panel's tree follows.
TEST_F(BookmarkTransfer, ExportsOfOtherBrowsersComeInThroughTheMenu)
{
    TMainForm& f = *Open();
    f.Show();
    // A shortcut and a folder of the names the import brings.
    WriteFile(Fav() / "Google.url", Shortcut("http://127.0.0.1/mine"));
    fs::create_directories(Fav() / "ブックマーク バー");
    const struct {
        std::string file;
        std::string told;
    } imports[] = {
        {Fixture("firefox.html", kFirefoxBookmarks), "3 件のお気に入りと 2 個のフォルダーを読み込みました。"},
        {Fixture("chrome.html", kChromeBookmarks), "4 件のお気に入りと 2 個のフォルダーを読み込みました。"},
        {Fixture("ie.html", Encoded(kExplorerBookmarks, "CP932")), "1 件のお気に入りと 1 個のフォルダーを読み込みました。"},
    };
    for (const auto& import : imports) {
        TFavoritesPanel::ChooseFileSink = [&](bool save) {
            EXPECT_FALSE(save);
            return import.file;
        };
        messages.clear();
        ASSERT_TRUE(ChooseCommand({"お気に入り(&B)", "お気に入りのインポート(&I)..."}));
        EXPECT_EQ(messages, std::vector<std::string>{import.told});
    }
    // In the order of the names' bytes.
    EXPECT_EQ(Listing(Fav()),
              "Firefox を入手.url <https://www.mozilla.org/ja/firefox/>\n"
              "Google.url <http://127.0.0.1/mine>\n"
              "その他のブックマーク/\n"
              "その他のブックマーク/http___127.0.0.1_c.url <http://127.0.0.1/c>\n"
              "ブックマーク バー/\n"
              "ブックマーク バー/Google.url <https://www.google.co.jp/>\n"
              "ブックマーク バー/仕事_資料_ 2024/\n"
              "ブックマーク バー/仕事_資料_ 2024/資料 _A_ _最新_ (2).url <http://127.0.0.1/b>\n"
              "ブックマーク バー/仕事_資料_ 2024/資料 _A_ _最新_.url <http://127.0.0.1/a>\n"
              "ブックマークツールバー/\n"
              "ブックマークツールバー/ニュース & 天気 ☃.url <http://127.0.0.1/news?a=1&b=2>\n"
              "ブックマークツールバー/ブックマークレット.url <javascript:alert(%22%E3%81%82%22)>\n"
              "リンク/\n"
              "リンク/表示テスト ～ ソ.url <http://127.0.0.1/sjis>\n"
              "空のフォルダー/\n");
    EXPECT_TRUE(WaitUntil([&] { return TreeText(*f.TreeView1).find("表示テスト ～ ソ") != std::string::npos; }, 5000))
        << TreeText(*f.TreeView1);
    EXPECT_NE(TreeText(*f.TreeView1).find("  仕事_資料_ 2024"), std::string::npos) << TreeText(*f.TreeView1);
}

TEST_F(BookmarkTransfer, NoBookmarkFileAndACutShortOneImportNothingAndSaySo)
{
    Open();
    const struct {
        std::string bytes, told;
    } cases[] = {
        {"<html><body>no bookmarks</body></html>",
         "このファイルはブックマーク (お気に入り) のファイルではありません。\n何も読み込みませんでした。"},
        {kChromeBookmarks.substr(0, kChromeBookmarks.size() / 2), "このファイルは途中で切れています。\n何も読み込みませんでした。"},
    };
    for (const auto& c : cases) {
        const std::string before = Listing(Fav());
        EXPECT_EQ(ImportBookmarks(Fixture("bad.html", c.bytes)), c.told);
        EXPECT_EQ(Listing(Fav()), before);
    }
}

// A folder of the Favorites that is a link outside them takes nothing in:
// the import makes a folder of its own beside it.
TEST_F(BookmarkTransfer, NothingIsWrittenOutsideTheFavoritesFolder)
{
    Open();
    const fs::path outside = dir.Path() / "outside";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, Fav() / "ブックマーク バー");
    ImportBookmarks(Fixture("chrome.html", kChromeBookmarks));
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(fs::exists(Fav() / "ブックマーク バー (2)" / "Google.url"));
}

TEST_F(BookmarkTransfer, ExportThenImportGivesTheSameTree)
{
    Open()->Show();
    ImportBookmarks(Fixture("firefox.html", kFirefoxBookmarks));
    ImportBookmarks(Fixture("ie.html", Encoded(kExplorerBookmarks, "CP932")));
    const std::string tree = Listing(Fav());
    const std::string exported = (dir.Path() / "exported.html").string();
    TFavoritesPanel::ChooseFileSink = [&](bool save) {
        EXPECT_TRUE(save);
        return exported;
    };
    ASSERT_TRUE(ChooseCommand({"お気に入り(&B)", "お気に入りのエクスポート(&X)..."}));
    EXPECT_EQ(messages, std::vector<std::string>{"4 件のお気に入りを書き出しました。"});

    fs::remove_all(Fav());
    fs::create_directories(Fav());
    EXPECT_EQ(ImportBookmarks(exported), "4 件のお気に入りと 3 個のフォルダーを読み込みました。");
    EXPECT_EQ(Listing(Fav()), tree);
}
