#pragma once
// What is wrong with the certificate a site showed, in plain words, and the
// certificate itself as a user checks it: for the page shown in place of
// the site, and the informed way on past it.
#include <string>
#include <utility>
#include <vector>

typedef struct _GTlsCertificate GTlsCertificate;

struct TCertificateProblem {
    std::string url, host;
    // Each problem in plain words: self-signed, expired, not yet valid,
    // for another host, from an issuer nobody trusts, ...
    std::vector<std::string> problems;
    std::string subject, issuer;
    std::string validFrom, validUntil;  // "2027-01-03 12:00:00 UTC"
    std::string fingerprint;            // SHA-256, "AB:CD:..."
    // The certificate's details as label and value, in the order shown.
    std::vector<std::pair<std::string, std::string>> Details() const;
};

// Describes `certificate` refused for `url` with `errors` (GTlsCertificateFlags).
TCertificateProblem DescribeCertificate(const std::string& url, GTlsCertificate* certificate, unsigned errors);
