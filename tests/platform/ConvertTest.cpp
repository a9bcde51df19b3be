/*
 * Checks the conversion of text to a 32-bit integer through one table of cases run by a single
 * parameterized test. A case holds a text and either the number expected or nothing, and the test
 * branches on that: it compares the result, or catches the error and compares its message.
 */
#include "platform/base/Convert.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/base/Error.h"
#include "support/Fixtures.h"

using test::ErrorOf;

namespace {

struct IntCase {
    std::string text;
    std::optional<int> value;  // none: not an integer
};

// GoogleTest picks this up to print the parameter. The quotes make an empty text and leading or
// trailing spaces visible.
void PrintTo(const IntCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class StrToIntCases : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntCases, ConvertsOrRaisesThePlatformError)
{
    const IntCase& c = GetParam();
    // This asks whether a number is expected at all, not whether it is nonzero, so the case "0" is
    // compared like the others.
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value) << c.text;
        return;
    }
    EXPECT_EQ(ErrorOf([&] { StrToInt(c.text); }), PlatformMessages::NotAnInteger(c.text));
}

// Hexadecimal texts fill the 32 bits as a pattern, so "$FFFFFFFF" is -1, while "$100000000" needs
// a 33rd bit and is refused. Leading zeros do not count towards that limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntCases,
    testing::Values(IntCase{"0", 0}, IntCase{"42", 42}, IntCase{"007", 7}, IntCase{"+5", 5}, IntCase{"-5", -5},
                    IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", -2147483647 - 1},
                    IntCase{"2147483648", {}}, IntCase{"-2147483649", {}}, IntCase{"99999999999999999999", {}},
                    IntCase{"$ff", 255}, IntCase{"$FF", 255}, IntCase{"$0a", 10}, IntCase{"0x1F", 31},
                    IntCase{"0X1f", 31}, IntCase{"-$10", -16}, IntCase{"$7FFFFFFF", 2147483647},
                    IntCase{"$FFFFFFFF", -1}, IntCase{"$000000001", 1}, IntCase{"$100000000", {}},
                    IntCase{"", {}}, IntCase{"$", {}}, IntCase{"0x", {}}, IntCase{"-", {}}, IntCase{"+", {}},
                    IntCase{"$1g", {}}, IntCase{"$-1", {}}, IntCase{"$ 1", {}}, IntCase{"12a", {}},
                    IntCase{" 12", {}}, IntCase{"12 ", {}}, IntCase{"1.5", {}}, IntCase{"--1", {}},
                    IntCase{"\xef\xbc\x91", {}}));

}  // namespace
