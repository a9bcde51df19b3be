#pragma once
// Filter lists in the syntax of EasyList and EasyPrivacy, converted into
// the rules of the engine's content filters (JSON: a trigger with
// "url-filter", "if-domain" or "unless-domain", "resource-type",
// "load-type" and "load-context", and an action "block",
// "css-display-none" or "ignore-previous-rules").
//
// Network rules: "||host^", "|" anchors, "*", "^", "/regex/" (as far as the
// engine's subset of expressions goes), "@@" exceptions, and the options
// third-party and first-party, domain=, match-case, important, all, the
// resource types (negated too), document and badfilter. Element hiding:
// "##", "domain##", "~domain##" and "#@#". What the engine cannot do as
// the list means it (scriptlets, redirects, procedural and HTML filters,
// an option it has no counterpart of, domains both included and excluded)
// is skipped whole and counted: a rule is never applied in part.
//
// A rule without type options takes what a page loads, not the page
// itself nor its windows; one of a host alone ("||host^") takes all that
// comes from the host, pages too, as the lists' own blocker does.
//
// The order of the rules is what the engine needs of it, as an exception
// cancels only the rules of its own filter before it: blocks, then element
// hiding, then the exceptions, then the blocks marked important.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TContentFilterRules {
public:
    // Adds each line of `list`; comments, blank lines and the list's header
    // are no rules.
    void AddList(std::string_view list);
    // Adds one line of a list.
    void AddLine(std::string_view line);

    struct Converted {
        // The engine's rules, as arrays of a filter each; one "[]" when
        // there are none.
        std::vector<std::string> parts;
        int made = 0;     // how many rules were made
        int skipped = 0;  // how many of the lines added were rules that gave none
    };
    // The rules in parts of at most `rulesPerPart` rules that an exception
    // may cancel, each with every exception after them; the blocks marked
    // important in the first. The engine reads a filter's rules on the
    // thread that hands them over, a list's worth for a long moment.
    static constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
    Converted Convert(std::size_t rulesPerPart = kWhole) const;

private:
    struct Rule {
        std::string urlFilter;
        bool caseSensitive = false;
        std::vector<std::string> ifDomain, unlessDomain;  // "*host", host and its subdomains
        std::vector<std::string> resourceTypes;           // empty: every type
        std::string loadType;                             // "" or "first-party" / "third-party"
        std::string loadContext;                          // "" or "top-frame" / "child-frame"
        std::string action;
        std::string selector;  // of css-display-none
    };
    // A network rule, kept with its text so that a badfilter can remove it.
    struct NetworkRule {
        std::string text;
        bool important;
        bool exception;
        std::vector<Rule> rules;
    };
    // One element-hiding rule: its selector on the domains it names (none:
    // everywhere) or everywhere but those it excludes.
    struct Hiding {
        std::string selector;
        std::vector<std::string> domains;
        bool excluding;
    };

    bool AddNetwork(std::string_view line);
    bool AddHiding(std::string_view domains, std::string_view selector, bool exception);
    static void AppendRule(std::string& out, const Rule& rule);
    // The hiding rules as engine rules, with the exceptions applied; counts
    // in `skipped` those that an exception leaves inexpressible.
    std::vector<Rule> HidingRules(int& skipped) const;

    std::vector<NetworkRule> network_;
    std::vector<std::string> badFilters_;
    std::vector<Hiding> hiding_;
    // "#@#" exceptions: the domains of each selector ("" for everywhere).
    std::unordered_map<std::string, std::vector<std::string>> hidingExceptions_;
    int skipped_ = 0;
};
