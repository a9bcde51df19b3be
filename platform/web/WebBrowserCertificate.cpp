/*
 * Turns a refused TLS certificate and GLib's error bits into text that can be shown to a user.
 * DescribeCertificate copies the names, dates and fingerprint out of the certificate through small
 * helpers that free what GLib hands them, then translates the error bits into sentences. Details
 * afterwards pairs the copied values with their labels, so the result no longer needs the
 * certificate.
 */
#include "platform/web/WebBrowserCertificate.h"

#include <gio/gio.h>

namespace {

// Takes over a string allocated by GLib and frees it; null becomes "".
std::string Text(char* owned)
{
    std::string text = owned ? owned : "";
    g_free(owned);
    return text;
}

// Consumes the caller's reference to `time`, so a date getter's result can be passed straight in.
// A certificate without that date gives "".
std::string Time(GDateTime* time)
{
    if (!time) return "";
    GDateTime* utc = g_date_time_to_utc(time);
    const std::string text = Text(g_date_time_format(utc, "%Y-%m-%d %H:%M:%S UTC"));
    g_date_time_unref(utc);
    g_date_time_unref(time);
    return text;
}

std::string Fingerprint(GTlsCertificate* certificate)
{
    GByteArray* der = nullptr;
    // g_object_get hands out a reference of its own to the DER bytes, which is released once they
    // are hashed.
    g_object_get(certificate, "certificate", &der, nullptr);
    if (!der) return "";
    const std::string hex = Text(g_compute_checksum_for_data(G_CHECKSUM_SHA256, der->data, der->len));
    g_byte_array_unref(der);
    std::string grouped;
    // The hex text always has an even length, so i + 1 stays inside it: "ab12" becomes "AB:12".
    for (size_t i = 0; i < hex.size(); i += 2) {
        if (!grouped.empty()) grouped += ':';
        grouped += static_cast<char>(g_ascii_toupper(hex[i]));
        grouped += static_cast<char>(g_ascii_toupper(hex[i + 1]));
    }
    return grouped;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> TCertificateProblem::Details() const
{
    return {
        {"発行先", subject},
        {"発行者", issuer},
        {"有効期間の開始", validFrom},
        {"有効期間の終了", validUntil},
        {"SHA-256 フィンガープリント", fingerprint},
    };
}

TCertificateProblem DescribeCertificate(const std::string& url, GTlsCertificate* certificate, unsigned errors)
{
    TCertificateProblem problem;
    problem.url = url;
    if (GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
        problem.host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
        g_uri_unref(uri);
    }
    if (certificate) {
        problem.subject = Text(g_tls_certificate_get_subject_name(certificate));
        problem.issuer = Text(g_tls_certificate_get_issuer_name(certificate));
        problem.validFrom = Time(g_tls_certificate_get_not_valid_before(certificate));
        problem.validUntil = Time(g_tls_certificate_get_not_valid_after(certificate));
        problem.fingerprint = Fingerprint(certificate);
    }
    // Without the check for an empty subject, a certificate with neither name readable would
    // compare equal and pass for self-signed. This only picks the wording for an unknown issuer.
    const bool selfSigned = certificate && !problem.subject.empty() && problem.subject == problem.issuer;
    const struct {
        GTlsCertificateFlags flag;
        const char* words;
    } kProblems[] = {
        {G_TLS_CERTIFICATE_UNKNOWN_CA,
         selfSigned ? "証明書は自己署名で、信頼できる発行者の保証がありません。"
                    : "証明書の発行者が信頼されていません。"},
        {G_TLS_CERTIFICATE_BAD_IDENTITY, "証明書は別のサイトのものです (このサイトの名前が含まれていません)。"},
        {G_TLS_CERTIFICATE_EXPIRED, "証明書の有効期限が切れています。"},
        {G_TLS_CERTIFICATE_NOT_ACTIVATED, "証明書はまだ有効になっていません。"},
        {G_TLS_CERTIFICATE_REVOKED, "証明書は失効しています。"},
        {G_TLS_CERTIFICATE_INSECURE, "証明書は安全でない方式で作られています。"},
        {G_TLS_CERTIFICATE_GENERIC_ERROR, "証明書を確かめられませんでした。"},
    };
    // Several bits can be set at once: UNKNOWN_CA with EXPIRED gives two sentences, in the table's
    // order.
    for (const auto& p : kProblems)
        if (errors & p.flag) problem.problems.push_back(p.words);
    // Errors of 0, or bits the table doesn't list, still leave one sentence to show.
    if (problem.problems.empty()) problem.problems.push_back("証明書を確かめられませんでした。");
    return problem;
}
