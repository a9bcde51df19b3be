#pragma once
// A small HTTP server for engine tests: serves fixed pages on 127.0.0.1, on
// a port the system picks, from a thread of its own, until it is destroyed.
// Every response closes its connection and forbids caching, so each load of
// a page reaches the server.
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test {

struct HttpResponse {
    std::string contentType;
    std::string body;
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // further header lines

    static HttpResponse Html(std::string body);
    // 302 to `location`.
    static HttpResponse Redirect(std::string location);
};

class HttpServer {
public:
    // Pages by path, without the query; any other path gets a 404. On
    // `port`, or one the system picks, of the loopback address `address`
    // (127.0.0.2 is another site than 127.0.0.1, without a name to look up).
    explicit HttpServer(std::map<std::string, HttpResponse> pages, int port = 0, std::string address = "127.0.0.1");
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // "http://<address>:<port>" followed by `path`.
    std::string Url(const std::string& path) const;
    int Port() const { return port_; }
    // How many requests for `path` arrived so far.
    int Hits(const std::string& path) const;
    // The body of the last request for `path` (a form's data), "" if none.
    std::string LastBody(const std::string& path) const;
    // The whole target of the last request for `path`, its query included
    // ("/find?q=%8C%9F"), "" if none.
    std::string LastTarget(const std::string& path) const;
    // The value of the header `name` (as the client spelt it) in the last
    // request for `path`, "" if none.
    std::string LastHeader(const std::string& path, const std::string& name) const;
    // Requests for `path` get no answer until it is released: a server that
    // keeps a browser waiting. With `bodyBytes`, the head of the answer and
    // that much of its body go out at once: a slow download. Released, they
    // get the (rest of the) page.
    static constexpr size_t kNothing = static_cast<size_t>(-1);
    void Hold(const std::string& path, size_t bodyBytes = kNothing);
    void Release(const std::string& path);

private:
    struct Client;
    void Run();
    // The path of one request, counted as a hit; "" for a bad request.
    std::string Arrived(const std::string& head, const std::string& body);
    // The whole response for `path`.
    std::string Respond(const std::string& path) const;
    bool Held(const std::string& path) const;
    // What goes out at once of the answer to a held `path`.
    std::string FirstPart(const std::string& path) const;

    std::map<std::string, HttpResponse> pages_;
    std::map<std::string, int> hits_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, std::string> heads_;
    std::map<std::string, std::string> targets_;
    std::map<std::string, size_t> held_;  // path, body bytes answered at once
    mutable std::mutex mutex_;  // guards hits_, bodies_, heads_, targets_ and held_
    int listener_ = -1;
    int wake_[2] = {-1, -1};  // a pipe that ends Run()
    int port_ = 0;
    std::string address_;
    std::thread thread_;
};

}  // namespace test
