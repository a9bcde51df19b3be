#include "support/HttpsServer.h"

#include <stdexcept>

namespace test {

namespace {

// A certificate for 127.0.0.1 that nobody vouches for, with its key.
constexpr const char* kSelfSignedPem = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUCp5iZHDlq/qJvDCDpL1XH+wd+p0wCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNjAwMTgwOVoYDzIxMjYxMTIy
MDAxODA5WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARDYHPlmxtiKnV8pDAqW/qfGBUpVLoQiKbvDwMlLb8tDOo1q+gPRlQJ
ENjgJXUl3URm8MsB/TR+MfUs+QJqqQLwo2QwYjAdBgNVHQ4EFgQUuuBbgD7/H4Uv
IiWceocgTCJtHrUwHwYDVR0jBBgwFoAUuuBbgD7/H4UvIiWceocgTCJtHrUwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQCmh0Nmrdx+7bkWtFd7Fir+rTr8yai8IGdAp8JjrYq+zgIhAP0889LV1KMgPZiz
NIRVu3k0FAGiCD+YrpTf1y4xOPiJ
-----END CERTIFICATE-----
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgZpehNeChv0fuwy9c
8XrzuIYxbz42NpfIoMDthS1EnWOhRANCAARDYHPlmxtiKnV8pDAqW/qfGBUpVLoQ
iKbvDwMlLb8tDOo1q+gPRlQJENjgJXUl3URm8MsB/TR+MfUs+QJqqQLw
-----END PRIVATE KEY-----
)";

}  // namespace

HttpsServer::HttpsServer(std::map<std::string, HttpResponse> pages) : pages_(std::move(pages))
{
    GError* error = nullptr;
    certificate_.reset(g_tls_certificate_new_from_pem(kSelfSignedPem, -1, &error));
    if (!certificate_) throw std::runtime_error(error->message);
    server_.reset(soup_server_new("tls-certificate", certificate_.get(), nullptr));
    soup_server_add_handler(server_.get(), nullptr, Serve, this, nullptr);
    const auto options = SoupServerListenOptions(SOUP_SERVER_LISTEN_HTTPS | SOUP_SERVER_LISTEN_IPV4_ONLY);
    if (!soup_server_listen_local(server_.get(), 0, options, &error)) throw std::runtime_error(error->message);
    GSList* uris = soup_server_get_uris(server_.get());
    base_ = "https://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

std::string HttpsServer::Url(const std::string& path) const { return base_ + path; }

std::string HttpsServer::LastBody(const std::string& path) const
{
    const auto found = bodies_.find(path);
    return found == bodies_.end() ? "" : found->second;
}

int HttpsServer::Hits(const std::string& path) const
{
    const auto found = hits_.find(path);
    return found == hits_.end() ? 0 : found->second;
}

void HttpsServer::Serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data)
{
    auto* self = static_cast<HttpsServer*>(data);
    ++self->requests;
    ++self->hits_[path];
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    if (GBytes* bytes = soup_message_body_flatten(body)) {
        gsize size = 0;
        const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        self->bodies_[path].assign(text ? text : "", size);
        g_bytes_unref(bytes);
    }
    const auto page = self->pages_.find(path);
    static const HttpResponse kUnknown = HttpResponse::Html("<title>trusted by mistake</title>");
    const HttpResponse& response = page == self->pages_.end() ? kUnknown : page->second;
    soup_server_message_set_status(message, response.status, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    soup_server_message_set_response(message, response.contentType.c_str(), SOUP_MEMORY_COPY, response.body.data(),
                                     response.body.size());
}

}  // namespace test
