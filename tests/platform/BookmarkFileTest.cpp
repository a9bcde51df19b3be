// Bookmark files as every browser writes them: read into a tree in any
// encoding their <META> declares, written and read back the same; a file
// that is no bookmark file, or is cut short, gives nothing.
#include <gtest/gtest.h>

#include "platform/store/BookmarkFile.h"
#include "support/BookmarkFixtures.h"
#include "support/Fixtures.h"

using namespace test;

namespace {

// The tree as "name<url>" and "name[...]" for folders.
std::string Shape(const std::vector<TBookmark>& entries)
{
    // The space goes in front of every entry but the first of its own level, so a nested list
    // starts right after its bracket. A folder a holding x and y, followed by z, gives "a[x<u>
    // y<u>] z<u>", and an empty folder gives "a[]".
    std::string s;
    for (const TBookmark& b : entries)
        s += (s.empty() ? "" : " ") + b.name + (b.folder ? "[" + Shape(b.children) + "]" : "<" + b.url + ">");
    return s;
}

}  // namespace

TEST(BookmarkFile, ReadsWhatBrowsersExport)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string shape;
    } cases[] = {
        {"Firefox", kFirefoxBookmarks,
         "Firefox を入手<https://www.mozilla.org/ja/firefox/> ブックマークツールバー["
         "ニュース & 天気 ☃<http://127.0.0.1/news?a=1&b=2> ブックマークレット<javascript:alert(%22%E3%81%82%22)>] "
         "空のフォルダー[]"},
        {"Chrome", kChromeBookmarks,
         "ブックマーク バー[Google<https://www.google.co.jp/> 仕事/資料: 2024[資料 \"A\" <最新><http://127.0.0.1/a> "
         "資料 \"A\" <最新><http://127.0.0.1/b>]] その他のブックマーク[<http://127.0.0.1/c>]"},
        {"Shift_JIS", Encoded(kExplorerBookmarks, "CP932"), "リンク[表示テスト ～ ソ<http://127.0.0.1/sjis>]"},
        {"lower case, unquoted, a byte-order mark",
         "\xEF\xBB\xBF<!doctype netscape-bookmark-file-1>\n<dl><dt><a href=http://127.0.0.1/x>x</a></dl>",
         "x<http://127.0.0.1/x>"},
    };
    // The error is checked beside the shape, so a file that yields the right tree but also reports
    // a problem still fails.
    for (const auto& c : cases) {
        const TBookmarkFile file = ReadBookmarkFile(c.bytes);
        EXPECT_EQ(file.error, "") << c.name;
        EXPECT_EQ(Shape(file.entries), c.shape) << c.name;
    }
}

TEST(BookmarkFile, AFileThatIsNoneOrIsCutShortGivesNothing)
{
    const std::string notBookmarks = "このファイルはブックマーク (お気に入り) のファイルではありません。";
    const std::string cutShort = "このファイルは途中で切れています。";
    // The last closing tag is the one that ends the outermost list. Cutting just before it leaves
    // the inner lists closed and only the top one open, the smallest loss that must count as cut
    // short.
    const size_t lastList = kChromeBookmarks.rfind("</DL>");
    const struct {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"an empty file", "", notBookmarks},
        {"a web page", "<!DOCTYPE html><html><body><dl><dt><a href='x'>x</a></dl>", notBookmarks},
        {"a heading only", "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>", notBookmarks},
        {"no end of the top list", kChromeBookmarks.substr(0, lastList), cutShort},
        {"cut inside a tag", kChromeBookmarks.substr(0, kChromeBookmarks.find("ADD_DATE=\"13350000000000004")), cutShort},
        {"cut inside a name", kChromeBookmarks.substr(0, kChromeBookmarks.find("資料 \"A\"")), cutShort},
        {"an encoding that is none",
         "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META CONTENT=\"text/html; charset=no-such-code\"><DL></DL>",
         "このファイルは no-such-code として読めません。"},
    };
    // Both halves matter: the message must name the right cause, and entries read before the cut
    // must not be handed over as if they were the whole file.
    for (const auto& c : cases) {
        const TBookmarkFile file = ReadBookmarkFile(c.bytes);
        EXPECT_EQ(file.error, c.error) << c.name;
        EXPECT_TRUE(file.entries.empty()) << c.name;
    }
}

TEST(BookmarkFile, WhatIsWrittenReadsBackTheSame)
{
    // The tree comes from reading a sample, so this test leans on the reader. The check below
    // keeps an empty result from passing, since two empty trees would compare equal.
    const std::vector<TBookmark> tree = ReadBookmarkFile(kChromeBookmarks).entries;
    ASSERT_FALSE(tree.empty());
    const TBookmarkFile again = ReadBookmarkFile(WriteBookmarkFile(tree));
    EXPECT_EQ(again.error, "");
    // Shape compares names, addresses, nesting and order only. Any other field of an entry could
    // be lost in writing without this line noticing.
    EXPECT_EQ(Shape(again.entries), Shape(tree));
}
