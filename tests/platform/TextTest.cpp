#include "platform/base/Text.h"

#include <gtest/gtest.h>

namespace {

struct AnsiCase {
    const char* what;
    std::string utf8;
    std::string ansi;
};

void PrintTo(const AnsiCase& c, std::ostream* os) { *os << c.what; }

class ToAnsiCases : public testing::TestWithParam<AnsiCase> {};

TEST_P(ToAnsiCases, GivesCp932Bytes)
{
    const AnsiCase& c = GetParam();
    EXPECT_EQ(ToAnsi(c.utf8), c.ansi) << c.what;
    EXPECT_EQ(AnsiLength(c.utf8), static_cast<int>(c.ansi.size())) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToAnsiCases,
    testing::Values(AnsiCase{"ASCII", "a b~", "a b~"},
                    AnsiCase{"empty", "", ""},
                    AnsiCase{"double-byte", "検索", "\x8C\x9F\x8D\xF5"},
                    AnsiCase{"Microsoft's own mappings", "～①", "\x81\x60\x87\x40"},
                    AnsiCase{"half-width katakana is one byte", "ｱ", "\xB1"},
                    AnsiCase{"mixed", "Vornix 検索", "Vornix \x8C\x9F\x8D\xF5"},
                    AnsiCase{"outside CP932", "a\U0001F600b\u20AC\uFB00", "a?b??"},
                    AnsiCase{"invalid UTF-8", "a\xff\xfe" "b", "a??b"},
                    AnsiCase{"embedded NUL", std::string("a\0b", 3), "a?b"}));

// Names and shortcut text copied from Japanese Windows: UTF-8 where it is
// valid UTF-8, CP932 otherwise, and nothing lost but what is no character.
TEST(Utf8OrAnsi, ReadsWhatIsNoUtf8AsCp932)
{
    const std::pair<std::string, std::string> cases[] = {
        {"お気に入り", "お気に入り"},
        {"\x82\xA8\x8B\x43\x82\xC9\x93\xFC\x82\xE8", "お気に入り"},
        {"SJIS\x96\xBC\x91\x4F", "SJIS名前"},  // a trail byte in ASCII's range
        {"\xB1\xB2", "ｱｲ"},                     // half-width katakana, one byte each
        {"\x81\x60\x87\x40", "～①"},
        {"a\x82", "a\uFFFD"},                   // a lead byte cut off at the end
        {"\x82 b\x82\xA0", "\uFFFD b\u3042"},      // a lead byte without its trail
        {"\xFF\xA0x", "\uFFFD\uFFFDx"},
        {"", ""},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(Utf8OrAnsi(bytes), text) << bytes;
}

TEST(ToValidUtf8, ReplacesOnlyInvalidSequences)
{
    EXPECT_EQ(ToValidUtf8("お気に入り.url"), "お気に入り.url");
    EXPECT_EQ(ToValidUtf8("a\x82\xa0" "b"), "a\uFFFD\uFFFD" "b");
    EXPECT_EQ(ToValidUtf8(""), "");
}

}  // namespace
