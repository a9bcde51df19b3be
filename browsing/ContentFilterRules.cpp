#include "browsing/ContentFilterRules.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <unordered_set>
#include <utility>

#include <glibmm/ustring.h>

#include "browsing/ContentFilterRegex.h"

namespace {

// The engine's resource types a rule without type options applies to: all
// but the page itself and the windows it opens, as the lists mean it.
const std::vector<std::string> kDefaultTypes = {"image", "style-sheet", "script", "font", "svg-document",
                                                "media", "ping",        "fetch",  "websocket", "other"};

// The lists' type options, with the engine's type of each; a frame is a
// document loaded in a child frame.
struct TypeOption {
    const char* name;
    const char* type;
};
constexpr TypeOption kTypeOptions[] = {
    {"script", "script"},         {"image", "image"},     {"stylesheet", "style-sheet"}, {"css", "style-sheet"},
    {"font", "font"},             {"media", "media"},     {"object", "other"},           {"other", "other"},
    {"xmlhttprequest", "fetch"},  {"xhr", "fetch"},       {"websocket", "websocket"},    {"ping", "ping"},
    {"beacon", "ping"},           {"subdocument", "frame"}, {"frame", "frame"},          {"popup", "popup"},
    {"document", "document"},     {"doc", "document"},
};
constexpr char kFrame[] = "frame";

// What the list's "^" matches: one character that is no letter, digit or
// "_-.%"; at the end of a pattern, the end of the address as well.
constexpr char kSeparator[] = "[^a-zA-Z0-9_.%-]";
// "||": the start of the address's host or of a subdomain of it.
constexpr char kHostAnchor[] = "^[^:]+://+([^/:]+\\.)?";

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// A host name as the engine's domain conditions take it: ASCII letters,
// digits, "-" and "." (a name in another script is not converted here).
bool IsDomain(std::string_view host)
{
    if (host.empty() || host.front() == '.' || host.back() == '.') return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

// Reads a list of domains ("a.com|~b.com" or "a.com,~b.com"): all included
// or all excluded; false for a mix, or a name the engine cannot take.
bool ReadDomains(std::string_view text, char separator, std::vector<std::string>& domains, bool& excluding)
{
    domains.clear();
    int included = 0, excluded = 0;
    for (std::string_view part : Split(text, separator)) {
        const bool negated = !part.empty() && part.front() == '~';
        if (negated) part.remove_prefix(1);
        const std::string domain = Lower(part);
        if (!IsDomain(domain)) return false;
        ++(negated ? excluded : included);
        domains.push_back(domain);
    }
    if (included && excluded) return false;
    excluding = excluded > 0;
    return true;
}

// The pattern of a network rule as expressions of the engine's subset, any
// of which matches as the pattern does; none when it has no such form.
std::vector<std::string> PatternRegexes(std::string_view pattern)
{
    if (pattern.size() > 2 && pattern.front() == '/' && pattern.back() == '/') {
        std::string regex(pattern.substr(1, pattern.size() - 2));
        if (!IsEngineRegex(regex)) return {};
        return {regex};
    }
    std::string regex;
    const bool host = StartsWith(pattern, "||");
    if (host) {
        regex = kHostAnchor;
        pattern.remove_prefix(2);
    } else if (StartsWith(pattern, "|")) {
        regex = "^";
        pattern.remove_prefix(1);
    }
    bool endAnchor = false;
    if (!pattern.empty() && pattern.back() == '|') {
        endAnchor = true;
        pattern.remove_suffix(1);
    }
    // A "^" at the end matches the end of the address too. An optional
    // group before "$" costs the engine's compiler ten times the whole
    // list, so that end is a second expression of its own; after a host
    // alone it is none, as the address has at least a "/" there.
    bool orEnd = false;
    if (!endAnchor && !pattern.empty() && pattern.back() == '^') {
        const std::string_view before = pattern.substr(0, pattern.size() - 1);
        orEnd = !host || before.find_first_of("/*^?=&") != std::string_view::npos;
    }
    for (char c : pattern) {
        if (c == '*') {
            if (!regex.ends_with(".*")) regex += ".*";
        } else if (c == '^') {
            regex += kSeparator;
        } else {
            if (std::string_view(".+?$(){}[]\\|").find(c) != std::string_view::npos) regex += '\\';
            regex += c;
        }
    }
    if (endAnchor) regex += '$';
    // Nothing left to match but anything: the engine's way of saying so.
    if (regex.empty() || regex == "^") regex = ".*";
    std::vector<std::string> regexes{regex};
    if (orEnd) regexes.push_back(regex.substr(0, regex.size() - std::string_view(kSeparator).size()) + "$");
    for (const std::string& r : regexes)
        if (!IsEngineRegex(r)) return {};
    return regexes;
}

// A host rule of a whole page ("||host^", "||host", "||host/"): the host.
std::string WholeHost(std::string_view pattern)
{
    if (!StartsWith(pattern, "||")) return "";
    pattern.remove_prefix(2);
    if (!pattern.empty() && (pattern.back() == '^' || pattern.back() == '/')) pattern.remove_suffix(1);
    const std::string host = Lower(pattern);
    return IsDomain(host) ? host : "";
}

// The procedural operators and other extensions of the lists' element
// hiding that are no CSS.
constexpr const char* kProceduralOperators[] = {
    ":-abp-", ":has-text(", ":contains(", ":matches-", ":upward(", ":xpath(", ":style(", ":remove(",
    ":remove-attr(", ":remove-class(", ":watch-attr(", ":min-text-length(", ":others(", ":nth-ancestor(",
    ":if(", ":if-not(", ":spath(", ":shadow(",
};

bool IsPlainSelector(std::string_view selector)
{
    if (selector.empty() || selector.front() == '+' || selector.front() == '^') return false;
    if (selector.find_first_of("{}") != std::string_view::npos) return false;
    if (std::any_of(selector.begin(), selector.end(), [](unsigned char c) { return c < 0x20; })) return false;
    for (const char* op : kProceduralOperators)
        if (selector.find(op) != std::string_view::npos) return false;
    return true;
}

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

void AppendJsonList(std::string& out, const char* key, const std::vector<std::string>& items)
{
    out += ",\"";
    out += key;
    out += "\":[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        AppendJsonString(out, items[i]);
    }
    out += ']';
}

std::vector<std::string> AnyOf(const std::vector<std::string>& domains)
{
    std::vector<std::string> patterns;
    patterns.reserve(domains.size());
    for (const std::string& domain : domains) patterns.push_back("*" + domain);
    return patterns;
}

bool IsSubdomainOf(const std::string& host, const std::string& domain)
{
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

void TContentFilterRules::AddList(std::string_view list)
{
    for (std::string_view line : Split(list, '\n')) AddLine(line);
}

void TContentFilterRules::AddLine(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() == '!' || line.front() == '[') return;
    // A line the engine could not read as text would fail the whole filter.
    if (!Glib::ustring(std::string(line)).validate()) {
        ++skipped_;
        return;
    }
    // Element hiding: "domains#marker#selector", where the domains hold
    // none of the characters of an address or an exception.
    const std::size_t mark = line.find('#');
    if (mark != std::string_view::npos && line.substr(0, mark).find_first_of("/|@\"!$") == std::string_view::npos) {
        const std::string_view rest = line.substr(mark);
        const std::string_view domains = line.substr(0, mark);
        bool added = false;
        if (StartsWith(rest, "##"))
            added = AddHiding(domains, rest.substr(2), false);
        else if (StartsWith(rest, "#@#"))
            added = AddHiding(domains, rest.substr(3), true);
        else if (!(StartsWith(rest, "#?#") || StartsWith(rest, "#$#") || StartsWith(rest, "#%#") ||
                   StartsWith(rest, "#@")))
            added = AddNetwork(line);  // a "#" of an address
        if (!added) ++skipped_;
        return;
    }
    if (!AddNetwork(line)) ++skipped_;
}

bool TContentFilterRules::AddHiding(std::string_view domainText, std::string_view selectorText, bool exception)
{
    const std::string selector(Trim(selectorText));
    if (!IsPlainSelector(selector)) return false;
    std::vector<std::string> domains;
    bool excluding = false;
    if (!domainText.empty() && !ReadDomains(domainText, ',', domains, excluding)) return false;
    if (exception) {
        // An exception for everywhere but some domains cannot be said.
        if (excluding) return false;
        auto& where = hidingExceptions_[selector];
        if (domains.empty()) where.push_back("");
        where.insert(where.end(), domains.begin(), domains.end());
        return true;
    }
    hiding_.push_back({selector, std::move(domains), excluding});
    return true;
}

bool TContentFilterRules::AddNetwork(std::string_view line)
{
    NetworkRule network{std::string(line), false, StartsWith(line, "@@"), {}};
    if (network.exception) line.remove_prefix(2);
    std::string_view pattern = line, options;
    const std::size_t dollar = line.rfind('$');
    if (dollar != std::string_view::npos && line.find('/', dollar) == std::string_view::npos) {
        pattern = line.substr(0, dollar);
        options = line.substr(dollar + 1);
    }
    Rule rule;
    rule.action = network.exception ? "ignore-previous-rules" : "block";
    std::unordered_set<std::string> types, notTypes;
    bool all = false, badfilter = false;
    for (std::string_view option : options.empty() ? std::vector<std::string_view>{} : Split(options, ',')) {
        const std::size_t equals = option.find('=');
        const std::string name = Lower(option.substr(0, equals));
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : option.substr(equals + 1);
        const bool negated = !name.empty() && name.front() == '~';
        const std::string bare = negated ? name.substr(1) : name;
        const auto type = std::find_if(std::begin(kTypeOptions), std::end(kTypeOptions),
                                       [&](const TypeOption& t) { return bare == t.name; });
        if (type != std::end(kTypeOptions)) {
            // The page itself is never excluded: it is not among the default types.
            if (negated && std::string_view(type->type) == "document") continue;
            (negated ? notTypes : types).insert(type->type);
        } else if (name == "third-party" || name == "3p" || name == "~first-party" || name == "~1p") {
            rule.loadType = "third-party";
        } else if (name == "~third-party" || name == "~3p" || name == "first-party" || name == "1p") {
            rule.loadType = "first-party";
        } else if (name == "domain" || name == "from") {
            std::vector<std::string> domains;
            bool excluding = false;
            if (value.empty() || !ReadDomains(value, '|', domains, excluding)) return false;
            (excluding ? rule.unlessDomain : rule.ifDomain) = AnyOf(domains);
        } else if (name == "match-case") {
            rule.caseSensitive = true;
        } else if (name == "important") {
            network.important = !network.exception;
        } else if (name == "all") {
            all = true;
        } else if (name == "badfilter") {
            badfilter = true;
        } else {
            return false;  // redirect, csp, removeparam, generichide, ...: nothing the engine does as meant
        }
    }
    if (badfilter) {
        // The same rule without the option is taken away, wherever it is.
        std::string target = network.exception ? "@@" : "";
        target += std::string(pattern);
        std::string rest;
        for (std::string_view option : Split(options, ','))
            if (Lower(option) != "badfilter") rest += (rest.empty() ? "" : ",") + std::string(option);
        if (!rest.empty()) target += "$" + rest;
        badFilters_.push_back(target);
        return true;
    }
    if (network.exception && types.count("document")) {
        // A page let through whole: every rule for what it loads is cancelled.
        const std::string host = WholeHost(pattern);
        if (host.empty() || types.size() > 1 || !rule.ifDomain.empty() || !rule.unlessDomain.empty()) return false;
        rule.urlFilter = ".*";
        rule.ifDomain = {"*" + host};
        rule.loadType.clear();
        network.rules.push_back(rule);
        network_.push_back(std::move(network));
        return true;
    }
    const std::vector<std::string> regexes = PatternRegexes(pattern);
    if (regexes.empty()) return false;
    std::vector<Rule> shapes;
    if (all || (types.empty() && notTypes.empty() && !WholeHost(pattern).empty())) {
        // Every type, the page and its windows too; or a host of its own,
        // whatever comes from it, a page among them, as the lists' own
        // blocker does.
        shapes.push_back(rule);
    } else {
        std::vector<std::string> chosen;
        if (types.empty()) {
            for (const std::string& type : kDefaultTypes)
                if (!notTypes.count(type)) chosen.push_back(type);
        } else {
            for (const std::string& type : types)
                if (type != kFrame) chosen.push_back(type);
        }
        std::sort(chosen.begin(), chosen.end());
        const bool page = std::find(chosen.begin(), chosen.end(), "document") != chosen.end();
        if (!chosen.empty()) {
            Rule typed = rule;
            typed.resourceTypes = chosen;
            shapes.push_back(typed);
        }
        // A frame's document is a document in a child frame: a rule of its
        // own, unless the rule already takes documents wherever they are.
        if (types.count(kFrame) && !page) {
            Rule frame = rule;
            frame.resourceTypes = {"document"};
            frame.loadContext = "child-frame";
            shapes.push_back(frame);
        }
    }
    for (const std::string& regex : regexes)
        for (Rule shape : shapes) {
            shape.urlFilter = regex;
            network.rules.push_back(std::move(shape));
        }
    if (network.rules.empty()) return false;
    network_.push_back(std::move(network));
    return true;
}

std::vector<TContentFilterRules::Rule> TContentFilterRules::HidingRules(int& skipped) const
{
    static const std::vector<std::string> kNone;
    std::vector<Rule> rules;
    for (const Hiding& hiding : hiding_) {
        const auto found = hidingExceptions_.find(hiding.selector);
        const std::vector<std::string>& exceptions = found == hidingExceptions_.end() ? kNone : found->second;
        // Excepted everywhere: the lists say it is hidden nowhere.
        if (std::find(exceptions.begin(), exceptions.end(), "") != exceptions.end()) continue;
        std::vector<std::string> domains = hiding.domains;
        const bool everywhereBut = hiding.excluding || hiding.domains.empty();
        bool expressible = true;
        for (const std::string& except : exceptions) {
            const auto same = std::find(domains.begin(), domains.end(), except);
            if (everywhereBut) {
                if (same == domains.end()) domains.push_back(except);
            } else if (same != domains.end()) {
                domains.erase(same);
            } else if (std::any_of(domains.begin(), domains.end(),
                                   [&](const std::string& d) { return IsSubdomainOf(except, d); })) {
                // A subdomain cannot be cut out of the domain it is hidden on.
                expressible = false;
            }
        }
        if (!expressible) {
            ++skipped;
            continue;
        }
        if (!everywhereBut && domains.empty()) continue;  // excepted on every domain it was for
        Rule rule;
        rule.urlFilter = ".*";
        rule.action = "css-display-none";
        rule.selector = hiding.selector;
        (everywhereBut ? rule.unlessDomain : rule.ifDomain) = AnyOf(domains);
        rules.push_back(std::move(rule));
    }
    return rules;
}

void TContentFilterRules::AppendRule(std::string& out, const Rule& rule)
{
    if (out.size() > 1) out += ",\n";
    out += "{\"trigger\":{\"url-filter\":";
    AppendJsonString(out, rule.urlFilter);
    if (rule.caseSensitive) out += ",\"url-filter-is-case-sensitive\":true";
    if (!rule.ifDomain.empty()) AppendJsonList(out, "if-domain", rule.ifDomain);
    if (!rule.unlessDomain.empty()) AppendJsonList(out, "unless-domain", rule.unlessDomain);
    if (!rule.resourceTypes.empty()) AppendJsonList(out, "resource-type", rule.resourceTypes);
    if (!rule.loadType.empty()) AppendJsonList(out, "load-type", {rule.loadType});
    if (!rule.loadContext.empty()) AppendJsonList(out, "load-context", {rule.loadContext});
    out += "},\"action\":{\"type\":";
    AppendJsonString(out, rule.action);
    if (!rule.selector.empty()) {
        out += ",\"selector\":";
        AppendJsonString(out, rule.selector);
    }
    out += "}}";
}

TContentFilterRules::Converted TContentFilterRules::Convert(std::size_t rulesPerPart) const
{
    Converted converted;
    converted.skipped = skipped_;
    const std::unordered_set<std::string> bad(badFilters_.begin(), badFilters_.end());
    std::vector<Rule> cancellable, exceptions, important;
    for (const NetworkRule& network : network_) {
        if (bad.count(network.text)) continue;
        auto& into = network.exception ? exceptions : network.important ? important : cancellable;
        into.insert(into.end(), network.rules.begin(), network.rules.end());
    }
    const std::vector<Rule> hiding = HidingRules(converted.skipped);
    cancellable.insert(cancellable.end(), hiding.begin(), hiding.end());
    converted.made = static_cast<int>(cancellable.size() + exceptions.size() + important.size());
    rulesPerPart = std::max<std::size_t>(rulesPerPart, 1);
    std::size_t next = 0;
    do {
        std::string out = "[";
        const std::size_t end = std::min(cancellable.size(), next + rulesPerPart);
        for (; next < end; ++next) AppendRule(out, cancellable[next]);
        for (const Rule& rule : exceptions) AppendRule(out, rule);
        // The few that no exception cancels, in the first part.
        if (converted.parts.empty())
            for (const Rule& rule : important) AppendRule(out, rule);
        converted.parts.push_back(out + "]");
    } while (next < cancellable.size());
    return converted;
}
