#pragma once
// An HTTPS server on 127.0.0.1 with a certificate nobody vouches for, run by
// this thread's main loop: it serves fixed pages by path (any other path
// gets "trusted by mistake"), counts the requests that get through and
// keeps the body of the last request for each path.
#include <map>
#include <memory>
#include <string>

#include <libsoup/soup.h>

#include "support/HttpServer.h"

namespace test {

class HttpsServer {
public:
    explicit HttpsServer(std::map<std::string, HttpResponse> pages = {});
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // "https://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path = "/") const;
    // The server's certificate, for a test that trusts it.
    GTlsCertificate* Certificate() const { return certificate_.get(); }
    // The body of the last request for `path`; "" if none.
    std::string LastBody(const std::string& path) const;
    int Hits(const std::string& path) const;

    int requests = 0;

private:
    static void Serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);

    std::map<std::string, HttpResponse> pages_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, int> hits_;
    std::unique_ptr<GTlsCertificate, decltype(&g_object_unref)> certificate_{nullptr, g_object_unref};
    std::unique_ptr<SoupServer, decltype(&g_object_unref)> server_{nullptr, g_object_unref};
    std::string base_;
};

}  // namespace test
