#pragma once
// Addresses as a person reads them (IRIs) and as they travel (URIs).
#include <string>

// `uri` as the address box shows it: percent-encoded UTF-8 of characters
// beyond ASCII in the path, query and fragment decoded, and a punycode host
// in its own letters where they are of one script, or the Japanese mix of
// Han, kana and Latin. What would mislead stays encoded: escapes of ASCII
// ("%2F", "%20", "%61"), spaces, controls and format characters (bidi
// marks among them), look-alikes of "/", "?" and "#", a byte that is no
// UTF-8, and a host that mixes other scripts.
std::string IriForDisplay(const std::string& uri);

// The URI of an address the box shows or the user typed: characters beyond
// ASCII percent-encoded as UTF-8, a host in punycode. ASCII is left as it
// is; so is text that is no address with a host.
std::string UriOfIri(const std::string& iri);
