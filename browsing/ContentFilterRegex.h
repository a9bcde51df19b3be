#pragma once
// The regular expressions the engine's content filters take as a rule's
// "url-filter": a subset of JavaScript's. One expression outside it makes
// the engine refuse the whole filter it is compiled in, so each rule's is
// checked before it goes there.
#include <string_view>

// Whether the engine takes `pattern`: ASCII only; literal characters, "\"
// with a character that is no letter or digit, ".", character sets
// ("[a-z]", "[^/]") without class escapes, groups "( )" that are not
// "(?...", the quantifiers "*", "+" and "?" after an atom, "^" at the very
// start and "$" at the very end. Not taken: "|" (alternatives), "{n,m}",
// class escapes ("\d", "\w", "\b", ...), back references, look-arounds, an
// empty group or set, a quantifier with nothing before it, unbalanced
// brackets, and the empty expression.
bool IsEngineRegex(std::string_view pattern);
