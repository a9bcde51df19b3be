#include "platform/Text.h"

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

TEST(ToValidUtf8, ReplacesOnlyInvalidSequences)
{
    EXPECT_EQ(ToValidUtf8("お気に入り.url"), "お気に入り.url");
    EXPECT_EQ(ToValidUtf8("a\x82\xa0" "b"), "a\uFFFD\uFFFD" "b");
    EXPECT_EQ(ToValidUtf8(""), "");
}

}  // namespace
