#pragma once
// Bookmark files as browsers export them, with Japanese names: Firefox's
// (its menu, a toolbar folder, a bookmarklet, a query, icons), Chrome's (the
// bookmarks bar and other bookmarks, names no file may have), and Internet
// Explorer's, in Shift_JIS.
#include <string>

namespace test {

inline const std::string kFirefoxBookmarks = R"bm(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<!-- This is an automatically generated file.
     It will be read and overwritten.
     DO NOT EDIT! -->
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<meta http-equiv="Content-Security-Policy"
      content="default-src 'self'; script-src 'none'; img-src data: *; object-src 'none'"></meta>
<TITLE>Bookmarks</TITLE>
<H1>ブックマークメニュー</H1>

<DL><p>
    <DT><A HREF="https://www.mozilla.org/ja/firefox/" ADD_DATE="1700000000" LAST_MODIFIED="1700000000" ICON_URI="https://www.mozilla.org/favicon.ico" ICON="data:image/png;base64,iVBORw0KGgo=">Firefox を入手</A>
    <DT><H3 ADD_DATE="1700000000" LAST_MODIFIED="1700000001" PERSONAL_TOOLBAR_FOLDER="true">ブックマークツールバー</H3>
    <DL><p>
        <DT><A HREF="http://127.0.0.1/news?a=1&amp;b=2" ADD_DATE="1700000002">ニュース &amp; 天気 &#x2603;</A>
        <DT><A HREF="javascript:alert(%22%E3%81%82%22)" ADD_DATE="1700000003">ブックマークレット</A>
        <DT><A HREF="place:sort=8&amp;maxResults=10" ADD_DATE="1700000004">最近使用したタグ</A>
    </DL><p>
    <HR>
    <DT><H3 ADD_DATE="1700000005">空のフォルダー</H3>
    <DL><p>
    </DL><p>
</DL>
)bm";

inline const std::string kChromeBookmarks = R"bm(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<!-- This is an automatically generated file.
     It will be read and overwritten.
     DO NOT EDIT! -->
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<TITLE>Bookmarks</TITLE>
<H1>Bookmarks</H1>
<DL><p>
    <DT><H3 ADD_DATE="13350000000000000" LAST_MODIFIED="13350000000000001" PERSONAL_TOOLBAR_FOLDER="true">ブックマーク バー</H3>
    <DL><p>
        <DT><A HREF="https://www.google.co.jp/" ADD_DATE="13350000000000002" ICON="data:image/png;base64,iVBORw0KGgo=">Google</A>
        <DT><H3 ADD_DATE="13350000000000003" LAST_MODIFIED="0">仕事/資料: 2024</H3>
        <DL><p>
            <DT><A HREF="http://127.0.0.1/a" ADD_DATE="13350000000000004">資料 "A" &lt;最新&gt;</A>
            <DT><A HREF="http://127.0.0.1/b" ADD_DATE="13350000000000005">資料 "A" &lt;最新&gt;</A>
        </DL><p>
    </DL><p>
    <DT><H3 ADD_DATE="13350000000000006" LAST_MODIFIED="0">その他のブックマーク</H3>
    <DL><p>
        <DT><A HREF="http://127.0.0.1/c" ADD_DATE="13350000000000007"></A>
    </DL><p>
</DL><p>
)bm";

// What Internet Explorer writes, in UTF-8 here: the test writes it in
// Shift_JIS.
inline const std::string kExplorerBookmarks = R"bm(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<!-- This is an automatically generated file.
It will be read and overwritten.
Do Not Edit! -->
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=Shift_JIS">
<TITLE>Bookmarks</TITLE>
<H1>Bookmarks</H1>
<DL><p>
    <DT><H3 FOLDED ADD_DATE="1100000000">リンク</H3>
    <DL><p>
        <DT><A HREF="http://127.0.0.1/sjis" ADD_DATE="1100000001" LAST_VISIT="1100000002" LAST_MODIFIED="1100000003">表示テスト ～ ソ</A>
    </DL><p>
</DL><p>
)bm";

}  // namespace test
