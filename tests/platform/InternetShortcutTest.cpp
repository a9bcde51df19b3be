// The address a shortcut opens, from shortcut files as Windows and other
// programs write them.
#include "platform/store/InternetShortcut.h"

#include <gtest/gtest.h>

#include "platform/base/Text.h"
#include "support/Fixtures.h"

namespace {

using test::Shortcut;
using test::TempDir;
using test::WriteFile;

// `bytes` is the raw file in whatever encoding the case needs, while `url` is plain ASCII unless a
// case says otherwise.
struct ShortcutCase {
    const char* what;
    std::string bytes;
    std::string url;
};

void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.what; }


// Stops after "URL=", so each case adds its own value and line end.
const std::string kWide = "[InternetShortcut.W]\r\nURL=";
const std::string kNihongo = "%E6%97%A5%E6%9C%AC%E8%AA%9E";  // 日本語, percent-encoded UTF-8

class ShortcutURL : public testing::TestWithParam<ShortcutCase> {};

TEST_P(ShortcutURL, IsReadInItsEncodingAndPercentEncoded)
{
    const ShortcutCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "a.url", c.bytes);
    EXPECT_EQ(ReadShortcutURL(dir / "a.url"), c.url);
}

// The wide section is preferred wherever it stands in the file, but one that is empty or not valid
// UTF-7 gives way to the plain URL. In UTF-7 "+-" is a literal plus, so "?a+-b" reads as "?a+b".
// Plain URLs give the same result from Shift_JIS and from UTF-8 bytes, and a byte that fits
// neither becomes U+FFFD, encoded as %EF%BF%BD. A missing URL key gives a blank page, but a key
// with an empty value gives an empty address.
INSTANTIATE_TEST_SUITE_P(
    Files, ShortcutURL,
    testing::Values(
        ShortcutCase{"ASCII", Shortcut("http://a.example/x?y=1"), "http://a.example/x?y=1"},
        ShortcutCase{"Shift_JIS", Shortcut("http://a.example/\x93\xfa\x96\x7b\x8c\xea"), "http://a.example/" + kNihongo},
        ShortcutCase{"UTF-8", Shortcut("http://a.example/日本語"), "http://a.example/" + kNihongo},
        ShortcutCase{"host name", Shortcut("http://\x93\xfa\x96\x7b.example/"), "http://%E6%97%A5%E6%9C%AC.example/"},
        ShortcutCase{"UTF-8 byte-order mark", "\xEF\xBB\xBF" + Shortcut("http://a.example/日本語"),
                     "http://a.example/" + kNihongo},
        // Windows writes "?" for what CP932 lacks, and the URL again in UTF-7.
        ShortcutCase{"wide section wins", Shortcut("http://a.example/??") + kWide + "http://a.example/+1VytbQ-\r\n",
                     "http://a.example/%ED%95%9C%EA%B5%AD"},
        ShortcutCase{"wide section before the other",
                     kWide + "http://a.example/+ZeVnLIqe-\r\n" + Shortcut("http://a.example/other"),
                     "http://a.example/" + kNihongo},
        ShortcutCase{"a '+' in UTF-7", Shortcut("http://a.example/?a+b") + kWide + "http://a.example/?a+-b\r\n",
                     "http://a.example/?a+b"},
        ShortcutCase{"wide section that is no UTF-7", Shortcut("http://a.example/ansi") + kWide + "http://+\xff\r\n",
                     "http://a.example/ansi"},
        ShortcutCase{"empty wide URL", Shortcut("http://a.example/ansi") + kWide + "\r\n", "http://a.example/ansi"},
        ShortcutCase{"wide section alone", kWide + "http://a.example/w\r\n", "http://a.example/w"},
        ShortcutCase{"no URL", "[InternetShortcut]\r\nIconIndex=0\r\n", "about:blank"},
        ShortcutCase{"empty URL", Shortcut(""), ""},
        ShortcutCase{"a byte that is no character", Shortcut("http://a.example/\xff"), "http://a.example/%EF%BF%BD"},
        ShortcutCase{"bookmarklet", Shortcut("javascript:alert('\x93\xfa')"), "javascript:alert('%E6%97%A5')"}));

TEST(ShortcutURLLength, IsCutToItsFirst2047CharactersNeverInsideOne)
{
    TempDir dir;
    std::string japanese;
    for (int i = 0; i < 3000; ++i) japanese += "あ";
    WriteFile(dir / "long.url", Shortcut("http://a.example/" + japanese));
    std::string expected = "http://a.example/";
    // The limit counts characters before encoding: i starts at the 17 of the prefix, and each
    // further あ counts as one although it adds nine characters of escapes. Cutting after encoding
    // would give a far shorter address, perhaps ending inside an escape.
    for (std::size_t i = expected.size(); i < kShortcutUrlLength; ++i) expected += "%E3%81%82";
    EXPECT_EQ(ReadShortcutURL(dir / "long.url"), expected);

    // The same in Shift_JIS, two bytes a character.
    WriteFile(dir / "long.url", Shortcut("http://a.example/" + ToAnsi(japanese)));
    // The same result from two bytes a character instead of three shows that the cut does not
    // depend on the file's byte count.
    EXPECT_EQ(ReadShortcutURL(dir / "long.url"), expected);
}

TEST(ShortcutURLMissing, AFileThatCannotBeReadOpensABlankPage)
{
    TempDir dir;
    EXPECT_EQ(ReadShortcutURL(dir / "gone.url"), "about:blank");
    // The folder exists but cannot be read as a file, and must end up at the same blank page as a
    // missing one.
    EXPECT_EQ(ReadShortcutURL(dir.Path().string()), "about:blank");
}

}  // namespace
