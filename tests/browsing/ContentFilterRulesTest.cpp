// Filter list lines converted into the engine's content filter rules: the
// rules each line gives, the lines that give none, the order the engine's
// exceptions need, and the expressions the engine's subset takes.
#include <gtest/gtest.h>

#include <string>

#include "browsing/ContentFilterRegex.h"
#include "browsing/ContentFilterRules.h"

namespace {

// What the converter gives for `lines`, in one part: its rules, each on a
// line of its own.
struct Whole {
    // The text of the single part, a JSON array. It is "[]" when the lines give no rule.
    std::string json;
    // `skipped` counts filters that could not be expressed, so a comment or a blank line leaves it
    // at 0.
    int made, skipped;
};
// Each call starts a converter of its own, so no case can add to or cancel the rules of another.
Whole Convert(const std::string& lines)
{
    TContentFilterRules rules;
    rules.AddList(lines);
    const TContentFilterRules::Converted converted = rules.Convert();
    // Even a list without rules must give one part, since `front()` below may not be called on an
    // empty vector. ASSERT_EQ cannot be used here, as it only works in functions returning void.
    EXPECT_EQ(converted.parts.size(), 1u);
    return {converted.parts.front(), converted.made, converted.skipped};
}

// The rules of a list, "[...]" with a rule per line.
std::string Rules(const std::string& rules) { return "[" + rules + "]"; }

constexpr const char* kHost = R"(^[^:]+://+([^/:]+\\.)?)";
// What a filter without type options applies to. "document" and "popup" are absent, so such a
// filter never blocks a page itself. The names are in alphabetical order, which matters because
// the tests compare text.
constexpr const char* kTypes =
    R"("resource-type":["fetch","font","image","media","other","ping","script","style-sheet","svg-document","websocket"])";

// The expected rules are compared as text, not parsed, so the order of the keys and the lack of
// spaces are part of what is tested.
std::string Block(const std::string& trigger) { return "{\"trigger\":{" + trigger + "},\"action\":{\"type\":\"block\"}}"; }
std::string Except(const std::string& trigger)
{
    // This action cancels only rules that stand before it, hence the tests of order below.
    return "{\"trigger\":{" + trigger + "},\"action\":{\"type\":\"ignore-previous-rules\"}}";
}
// `selector` goes in as it is, so callers must already have escaped its quotes and backslashes for
// JSON.
std::string Hide(const std::string& trigger, const std::string& selector)
{
    return "{\"trigger\":{" + trigger + "},\"action\":{\"type\":\"css-display-none\",\"selector\":\"" + selector +
           "\"}}";
}
// Callers append further trigger keys after this one, each with its own leading comma.
std::string Filter(const std::string& regex) { return "\"url-filter\":\"" + regex + "\""; }

}  // namespace

// In the expected text a dot of a host is written "\\\\.": the compiler makes that two
// backslashes, JSON one, and the expression then means a plain dot. The "$~script,~image,..." case
// excludes nine of the ten names in `kTypes`, "xmlhttprequest" standing for "fetch", and so leaves
// only "svg-document". A line needs two rules where one trigger cannot say it all: "/ad^" would
// need an alternative, which the engine's expressions lack.
TEST(ContentFilterRules, EachLineGivesTheRulesTheListMeans)
{
    const std::string host = kHost;
    const std::string types = kTypes;
    const struct {
        const char* line;
        // Without the outer brackets, which `Rules` adds; several rules are joined by ",\n".
        std::string rules;
    } cases[] = {
        // A host of its own: everything from it and its subdomains.
        {"||ads.example.com^", Block(Filter(host + "ads\\\\.example\\\\.com[^a-zA-Z0-9_.%-]"))},
        {"||127.0.0.2^", Block(Filter(host + "127\\\\.0\\\\.0\\\\.2[^a-zA-Z0-9_.%-]"))},
        // Anything else takes what pages load, not the pages.
        {"/banner/*/img", Block(Filter("/banner/.*/img") + "," + types)},
        {"|https://x.example/a.js|", Block(Filter("^https://x\\\\.example/a\\\\.js$") + "," + types)},
        // A "^" at the end of a path is a separator or the address's end.
        {"||x.example/ad^",
         Block(Filter(host + "x\\\\.example/ad[^a-zA-Z0-9_.%-]") + "," + types) + ",\n" +
             Block(Filter(host + "x\\\\.example/ad$") + "," + types)},
        {"&ad_type=$third-party", Block(Filter("&ad_type=") + "," + types + ",\"load-type\":[\"third-party\"]")},
        {"||t.example^$script,image,~third-party",
         Block(Filter(host + "t\\\\.example[^a-zA-Z0-9_.%-]") + ",\"resource-type\":[\"image\",\"script\"]," +
               "\"load-type\":[\"first-party\"]")},
        {"/track.gif$domain=a.example|b.example",
         Block(Filter("/track\\\\.gif") + ",\"if-domain\":[\"*a.example\",\"*b.example\"]," + types)},
        {"/track.gif$domain=~a.example",
         Block(Filter("/track\\\\.gif") + ",\"unless-domain\":[\"*a.example\"]," + types)},
        {"/Ad.js$match-case,script",
         Block(Filter("/Ad\\\\.js") + ",\"url-filter-is-case-sensitive\":true,\"resource-type\":[\"script\"]")},
        {"/ads/banner$~script,~image,~media,~font,~stylesheet,~xmlhttprequest,~ping,~websocket,~other",
         Block(Filter("/ads/banner") + ",\"resource-type\":[\"svg-document\"]")},
        {"||pop.example^$popup", Block(Filter(host + "pop\\\\.example[^a-zA-Z0-9_.%-]") + ",\"resource-type\":[\"popup\"]")},
        {"||page.example^$document",
         Block(Filter(host + "page\\\\.example[^a-zA-Z0-9_.%-]") + ",\"resource-type\":[\"document\"]")},
        {"/frame.html$subdocument",
         Block(Filter("/frame\\\\.html") + ",\"resource-type\":[\"document\"],\"load-context\":[\"child-frame\"]")},
        {"/x.js$script,subdocument",
         Block(Filter("/x\\\\.js") + ",\"resource-type\":[\"script\"]") + ",\n" +
             Block(Filter("/x\\\\.js") + ",\"resource-type\":[\"document\"],\"load-context\":[\"child-frame\"]")},
        {"/everything$all", Block(Filter("/everything"))},
        {"$script,domain=a.example", Block(Filter(".*") + ",\"if-domain\":[\"*a.example\"],\"resource-type\":[\"script\"]")},
        {"/^https?:\\/\\/[a-z]+\\.example\\//$script",
         Block(Filter("^https?:\\\\/\\\\/[a-z]+\\\\.example\\\\/") + ",\"resource-type\":[\"script\"]")},
        // Exceptions.
        {"@@||127.0.0.3^*/ok/", Except(Filter(host + "127\\\\.0\\\\.0\\\\.3[^a-zA-Z0-9_.%-].*/ok/") + "," + types)},
        {"@@||site.example^$document", Except(Filter(".*") + ",\"if-domain\":[\"*site.example\"]")},
        // Element hiding.
        {"##.ad", Hide(Filter(".*"), ".ad")},
        {"127.0.0.1##.ad", Hide(Filter(".*") + ",\"if-domain\":[\"*127.0.0.1\"]", ".ad")},
        {"A.example,b.example##div[id=\"x\"] > p",
         Hide(Filter(".*") + ",\"if-domain\":[\"*a.example\",\"*b.example\"]", "div[id=\\\"x\\\"] > p")},
        {"~a.example##.ad", Hide(Filter(".*") + ",\"unless-domain\":[\"*a.example\"]", ".ad")},
        {"##a[href^=\"http://x\\\\y\"]", Hide(Filter(".*"), "a[href^=\\\"http://x\\\\\\\\y\\\"]")},
        // Comments, blank lines and the header are no rules.
        {"! a comment", ""},
        {"[Adblock Plus 2.0]", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        const Whole converted = Convert(c.line);
        EXPECT_EQ(converted.json, Rules(c.rules)) << c.line;
        EXPECT_EQ(converted.skipped, 0) << c.line;
    }
}

// Dropping only the part that cannot be expressed would change the filter: "/x$domain=" would
// block on every site, and the redirect line would become a plain block. So the whole line must
// go, and be counted once.
TEST(ContentFilterRules, WhatTheEngineCannotDoAsMeantIsSkippedAndCounted)
{
    const char* lines[] = {
        "example.com##+js(set, x, 1)",          // scriptlet
        "example.com##^script:has-text(ad)",    // HTML filter
        "example.com#?#div:has-text(Sponsored)",
        "example.com##div:-abp-has(.ad)",
        "example.com##div:style(display: block !important)",
        "example.com#$#abort-on-property-read x",
        "##.x { color: red }",                  // would end the engine's style sheet early
        "||cdn.example/ads.js$script,redirect=noop.js",
        "||x.example^$csp=script-src 'none'",
        "||x.example^$removeparam=utm_source",
        "@@||x.example^$generichide",
        "@@/x/*$document",                      // a page let through that is no host
        "/ads|track/",                           // alternatives
        "/\\d+\\.js/",                           // a class escape
        "/a{2,}/",
        "/(?!x)y/",
        "||bücher.example^",                     // no ASCII
        "/x$domain=a.example|~b.a.example",     // domains both included and excluded
        "a.example,~b.a.example##.ad",
        "x.*##.ad",                              // a domain of any ending
        "/x$domain=",
        "\xff\xfe##.ad",                         // no UTF-8
    };
    for (const char* line : lines) {
        const Whole converted = Convert(line);
        EXPECT_EQ(converted.json, "[]") << line;
        EXPECT_EQ(converted.skipped, 1) << line;
    }
}

TEST(ContentFilterRules, ExceptionsComeAfterWhatTheyCancelAndImportantBlocksLast)
{
    // The input order is deliberately wrong: exception, important block, hiding rule, ordinary
    // block. The output must be c, hide, a, b, so that the exception reaches the ordinary rules
    // but not the important one.
    const Whole converted =
        Convert("@@||a.example^$script\n||b.example^$important\n##.ad\n||c.example^\n");
    const std::string json = converted.json;
    const size_t c = json.find("c\\\\.example"), hide = json.find(".ad\""), a = json.find("a\\\\.example"),
                 b = json.find("b\\\\.example");
    // `npos` is the largest size_t, so a missing `b` would pass EXPECT_LT(a, b), and a missing `a`
    // would pass EXPECT_LT(hide, a).
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(c, hide);
    EXPECT_LT(hide, a);
    EXPECT_LT(a, b);
    EXPECT_EQ(converted.made, 4);
}

// An exception acts only within its own part, so it has to be repeated in each. The important
// block is needed once, after the exceptions, where nothing cancels it.
TEST(ContentFilterRules, PartsEachEndWithEveryExceptionAndTheImportantBlocksAreInTheFirst)
{
    TContentFilterRules rules;
    rules.AddList("||a.example^\n||b.example^\n##.ad\n@@||c.example^$image\n||d.example^$important\n");
    // The three ordinary rules are split two and one. The exception and the important block come
    // on top, so the first part holds four rules.
    const TContentFilterRules::Converted converted = rules.Convert(2);
    const std::string a = Block(Filter(std::string(kHost) + "a\\\\.example[^a-zA-Z0-9_.%-]"));
    const std::string b = Block(Filter(std::string(kHost) + "b\\\\.example[^a-zA-Z0-9_.%-]"));
    const std::string except =
        Except(Filter(std::string(kHost) + "c\\\\.example[^a-zA-Z0-9_.%-]") + ",\"resource-type\":[\"image\"]");
    const std::string important = Block(Filter(std::string(kHost) + "d\\\\.example[^a-zA-Z0-9_.%-]"));
    const std::vector<std::string> parts = {Rules(a + ",\n" + b + ",\n" + except + ",\n" + important),
                                            Rules(Hide(Filter(".*"), ".ad") + ",\n" + except)};
    EXPECT_EQ(converted.parts, parts);
    // One for each line of the list: the exception counts once, though the two parts hold six
    // rules together.
    EXPECT_EQ(converted.made, 5);
}

// These exceptions become changes to the hiding rule's own domains, not "ignore-previous-rules",
// which would cancel blocks on that site as well. Taking a.example from "a.example,b.example"
// leaves b.example; taking away the last domain leaves no rule.
TEST(ContentFilterRules, HidingExceptionsNarrowWhereASelectorHides)
{
    const struct {
        const char* lines;
        std::string rules;
        // Tells a rule that was fully cancelled (0) from a filter given up because a trigger
        // cannot express it (1). In the last case the exception is given up and the hiding rule
        // stays.
        int skipped;
    } cases[] = {
        {"##.ad\na.example#@#.ad", Hide(Filter(".*") + ",\"unless-domain\":[\"*a.example\"]", ".ad"), 0},
        {"##.ad\n#@#.ad", "", 0},
        {"a.example,b.example##.ad\na.example#@#.ad", Hide(Filter(".*") + ",\"if-domain\":[\"*b.example\"]", ".ad"), 0},
        {"a.example##.ad\na.example#@#.ad", "", 0},
        {"a.example##.ad\nx.a.example#@#.ad", "", 1},  // a subdomain cannot be cut out
        {"a.example##.ad\nother.example#@#.ad", Hide(Filter(".*") + ",\"if-domain\":[\"*a.example\"]", ".ad"), 0},
        {"~a.example##.ad\nb.example#@#.ad", Hide(Filter(".*") + ",\"unless-domain\":[\"*a.example\",\"*b.example\"]", ".ad"), 0},
        {"##.ad\n~a.example#@#.ad", Hide(Filter(".*"), ".ad"), 1},
    };
    for (const auto& c : cases) {
        const Whole converted = Convert(c.lines);
        EXPECT_EQ(converted.json, Rules(c.rules)) << c.lines;
        EXPECT_EQ(converted.skipped, c.skipped) << c.lines;
    }
}

TEST(ContentFilterRules, ABadFilterTakesItsRuleAwayWhereverItIs)
{
    // Not std::string(kHost) + ...: GCC 12 reports that one as out of
    // bounds from inside the string's append, wrongly, at -O2.
    const std::string kept = Block(Filter(kHost + std::string("b\\\\.example[^a-zA-Z0-9_.%-]")));
    // The badfilter line comes last, after the rule it removes, so rules can only be settled once
    // the whole list has been read. Its other options must match the target's, here "$script".
    EXPECT_EQ(Convert("||a.example^$script\n||b.example^\n||a.example^$script,badfilter").json, Rules(kept));
}

TEST(ContentFilterRegex, TheEngineSubsetIsTakenAndNothingElse)
{
    // These strings reach the check directly, without JSON, so "\\." is one backslash and a dot.
    // Many refused ones are valid elsewhere, such as "a|b" or "a+?". "^" is taken only at the
    // start and "$" only at the end, and "\\" is an escape with nothing after it.
    const struct {
        const char* regex;
        bool taken;
    } cases[] = {
        {".*", true},
        {"^https?://([^/:]+\\.)?ads\\.example[^a-z]", true},
        {"\\/x(ab)+$", true},
        {"[a-z0-9_.%-]", true},
        {"", false},
        {"a|b", false},
        {"a{2}", false},
        {"\\d", false},
        {"\\bword", false},
        {"(a)\\1", false},
        {"(?:a)", false},
        {"(?=a)", false},
        {"a^", false},
        {"a$b", false},
        {"*a", false},
        {"a**", false},
        {"a+?", false},
        {"()", false},
        {"(a", false},
        {"a)", false},
        {"[]", false},
        {"[a", false},
        {"[\\w]", false},
        {"a]", false},
        {"\\", false},
        {"é", false},
        {"a\tb", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsEngineRegex(c.regex), c.taken) << c.regex;
}
