// What a document's bytes declare about their encoding, and what the
// detector makes of bytes that declare nothing.
#include <gtest/gtest.h>

#include "platform/web/Charset.h"
#include "support/Fixtures.h"

using test::Encoded;

namespace {

// The literal is re-encoded for each detection case, so the same sentence has to be told apart by
// its bytes alone. It mixes kanji, hiragana and katakana.
const std::string kJapanese = "日本語のページです。漢字とひらがなとカタカナの文章を、正しく読めるでしょうか。";

}  // namespace

TEST(Charset, TextKindFollowsTheMimeType)
{
    // The type is matched without regard to case and without its parameters, as the second row
    // shows. The XML types give None although they are text, and so does an empty type.
    const std::pair<const char*, TTextKind> cases[] = {
        {"text/html", TTextKind::Html},
        {"TEXT/HTML; charset=utf-8", TTextKind::Html},
        {"text/plain", TTextKind::Plain},
        {"text/css", TTextKind::Plain},
        {"text/xml", TTextKind::None},
        {"application/xhtml+xml", TTextKind::None},
        {"image/png", TTextKind::None},
        {"", TTextKind::None},
    };
    for (const auto& [mime, kind] : cases) EXPECT_EQ(TextKindOf(mime), kind) << mime;
}

TEST(Charset, DeclarationsAreFoundAsABrowserFindsThem)
{
    // The padding is exactly as long as the window, so a tag placed after it starts outside. With
    // ten characters taken off, the tag starts inside but only "<meta char" fits, and a tag that
    // is not complete within the window declares nothing.
    const std::string padding(kDeclarationWindow, ' ');
    struct Case {
        std::string bytes;
        TTextKind kind;
        const char* declared;
    };
    // Names from a tag are expected in lower case whatever the page wrote, while a byte-order mark
    // gives a fixed upper-case name. The kind decides what is looked at: tags count in Html only,
    // marks in Html and Plain, and nothing counts in None. An empty string means that nothing was
    // declared.
    const Case cases[] = {
        {"<meta charset=\"Shift_JIS\">", TTextKind::Html, "shift_jis"},
        {"<html><head><META CHARSET=euc-jp>", TTextKind::Html, "euc-jp"},
        {"<meta/charset='utf-8'/>", TTextKind::Html, "utf-8"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">", TTextKind::Html, "shift_jis"},
        {"<meta content='text/html;charset = \"x-sjis\"' http-equiv=content-type>", TTextKind::Html, "x-sjis"},
        // A content type without the pragma declares nothing.
        {"<meta content=\"text/html; charset=Shift_JIS\">", TTextKind::Html, ""},
        {"<meta charset=\"\">", TTextKind::Html, ""},
        // The first of two.
        {"<meta charset=euc-jp><meta charset=utf-8>", TTextKind::Html, "euc-jp"},
        {"<meta charset=euc-jp charset=utf-8>", TTextKind::Html, "euc-jp"},
        // Where no declaration can be.
        {"<!-- <meta charset=utf-8> --><p>", TTextKind::Html, ""},
        {"<!--><meta charset=utf-8>", TTextKind::Html, "utf-8"},
        {"<p title=\"<meta charset=utf-8>\">text", TTextKind::Html, ""},
        {"<metadata charset=utf-8>", TTextKind::Html, ""},
        {"<!DOCTYPE html><?xml encoding='x'?></p><meta charset=utf-8>", TTextKind::Html, "utf-8"},
        {padding + "<meta charset=utf-8>", TTextKind::Html, ""},
        {padding.substr(10) + "<meta charset=utf-8>", TTextKind::Html, ""},
        {"<meta charset=utf-8", TTextKind::Html, ""},
        // Byte-order marks, in any text.
        {"\xEF\xBB\xBFtext", TTextKind::Plain, "UTF-8"},
        {"\xFF\xFEt", TTextKind::Plain, "UTF-16LE"},
        {"\xFE\xFF", TTextKind::Html, "UTF-16BE"},
        {"<meta charset=utf-8>", TTextKind::Plain, ""},
        {"\xEF\xBB\xBF<?xml version='1.0'?>", TTextKind::None, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DeclaredCharset(c.bytes, c.kind), c.declared) << c.bytes;
}

TEST(Charset, DetectionNamesTheEncodingAsTheEngineDoes)
{
    struct Case {
        std::string bytes;
        const char* detected;
    };
    // The expected name can differ from the one used for encoding: text written as ISO-8859-1 is
    // reported as windows-1252. In the last row plain letters fill the whole part that is read, so
    // the EUC-JP text behind them has no say and the answer is empty.
    const Case cases[] = {
        {Encoded(kJapanese, "UTF-8"), "UTF-8"},
        {Encoded(kJapanese, "SHIFT_JIS"), "Shift_JIS"},
        {Encoded(kJapanese, "EUC-JP"), "EUC-JP"},
        {Encoded(kJapanese, "ISO-2022-JP"), "ISO-2022-JP"},
        {Encoded("Café, naïve, déjà vu, à la carte: le résumé français.", "ISO-8859-1"), "windows-1252"},
        // Nothing to tell apart.
        {"Plain ASCII, the same in every encoding.", ""},
        {"", ""},
        // Only the start is read.
        {std::string(kDetectionLimit, 'a') + Encoded(kJapanese, "EUC-JP"), ""},
    };
    // The message is cut to 40 bytes because the last case is longer than the detection limit and
    // would flood the output.
    for (const Case& c : cases) EXPECT_EQ(DetectCharset(c.bytes), c.detected) << c.bytes.substr(0, 40);
}
