#include "support/HttpServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

namespace {

// Bounds that keep a misbehaving client from holding the server.
constexpr size_t kMaxHead = 64 * 1024;
// A connection beyond this number is closed as soon as it is accepted.
constexpr size_t kMaxClients = 64;
// Counted from the accept, not from the last byte, so a client that sends slowly gains no time.
constexpr auto kClientTimeout = std::chrono::seconds(5);

// Sends in a loop because one send may take only part of the data. MSG_NOSIGNAL turns a closed
// connection into an error return; otherwise SIGPIPE could end the test process.
void SendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;  // the client went away or stalled past its send timeout
        sent += static_cast<size_t>(n);
    }
}

// The Content-Length a request head gives (past kMaxHead, kMaxHead + 1),
// 0 when it gives none.
size_t ContentLength(const std::string& head)
{
    // Header names ignore case, so the search runs on a lowered copy. Its offsets are the same as
    // in `head`.
    std::string lower(head);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    // The 17 skips "\r\ncontent-length:"; strtoul passes over blanks and stops at the line's end.
    // The cap keeps the sum in Run() from overflowing, yet still puts it over kMaxHead, so the
    // request is refused.
    return std::min<size_t>(std::strtoul(head.c_str() + at + 17, nullptr, 10), kMaxHead + 1);
}

std::string Reason(int status)
{
    static const std::map<int, std::string> kReasons = {
        {200, "OK"}, {302, "Found"}, {404, "Not Found"}, {431, "Request Header Fields Too Large"}};
    const auto it = kReasons.find(status);
    // A status without an entry, such as 400, still needs some text on the status line.
    return it == kReasons.end() ? "Status" : it->second;
}

std::string Serialize(const HttpResponse& r)
{
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
    out += "Content-Type: " + r.contentType + "\r\n";
    // The full body size is announced even when only a first part goes out, so the browser knows
    // that more is to come.
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nConnection: close\r\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    return out + "\r\n" + r.body;
}

}  // namespace

HttpResponse HttpResponse::Html(std::string body)
{
    return HttpResponse{"text/html; charset=utf-8", std::move(body), 200, {}};
}

HttpResponse HttpResponse::Redirect(std::string location)
{
    return HttpResponse{"text/plain", "", 302, {{"Location", std::move(location)}}};
}

struct HttpServer::Client {
    int fd;
    std::string head;
    std::chrono::steady_clock::time_point deadline;
    std::string waitingFor;  // the held path whose answer it waits for
    size_t sent = 0;         // of that answer
};

HttpServer::HttpServer(std::map<std::string, HttpResponse> pages, int port, std::string address)
    : pages_(std::move(pages)), address_(std::move(address))
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A port a server before it had may still hold closed connections.
    const int reuse = 1;
    if (listener_ >= 0) setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (inet_pton(AF_INET, address_.c_str(), &addr.sin_addr) != 1) throw std::runtime_error("no address: " + address_);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof addr;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        pipe2(wake_, O_CLOEXEC) != 0) {
        if (listener_ >= 0) close(listener_);
        throw std::runtime_error("test HTTP server cannot listen");
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
}

HttpServer::~HttpServer()
{
    const char stop = 0;
    (void)!write(wake_[1], &stop, 1);
    // Run() polls the listener and the pipe until it returns, so they may be closed only after
    // this.
    thread_.join();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

std::string HttpServer::Url(const std::string& path) const
{
    return "http://" + address_ + ":" + std::to_string(port_) + path;
}

int HttpServer::Hits(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    const auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

void HttpServer::Hold(const std::string& path, size_t bodyBytes)
{
    std::lock_guard lock(mutex_);
    held_[path] = bodyBytes;
}

void HttpServer::Release(const std::string& path)
{
    std::lock_guard lock(mutex_);
    // The pipe is not written: Run() notices the release at its next round, at most about 100 ms
    // later when it is idle.
    held_.erase(path);
}

bool HttpServer::Held(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    return held_.count(path) > 0;
}

std::string HttpServer::FirstPart(const std::string& path) const
{
    // Looked up again under the lock, as the path may have been released since Run() asked Held().
    // Then nothing goes out now, and the next round sends the whole answer.
    size_t bodyBytes = kNothing;
    {
        std::lock_guard lock(mutex_);
        const auto it = held_.find(path);
        if (it != held_.end()) bodyBytes = it->second;
    }
    if (bodyBytes == kNothing) return "";
    const std::string answer = Respond(path);
    // Head, blank line and `bodyBytes` of the body: with 0 the head alone, with more than the body
    // has the whole answer.
    return answer.substr(0, answer.find("\r\n\r\n") + 4 + bodyBytes);
}

std::string HttpServer::LastBody(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    const auto it = bodies_.find(path);
    return it == bodies_.end() ? "" : it->second;
}

std::string HttpServer::LastTarget(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    const auto it = targets_.find(path);
    return it == targets_.end() ? "" : it->second;
}

std::string HttpServer::LastHeader(const std::string& path, const std::string& name) const
{
    std::lock_guard lock(mutex_);
    const auto it = heads_.find(path);
    if (it == heads_.end()) return "";
    const std::string mark = "\r\n" + name + ": ";
    const size_t at = it->second.find(mark);
    if (at == std::string::npos) return "";
    const size_t begin = at + mark.size();
    return it->second.substr(begin, it->second.find("\r\n", begin) - begin);
}

std::string HttpServer::Arrived(const std::string& head, const std::string& body)
{
    // "GET /path?query HTTP/1.1"
    const size_t start = head.find(' ');
    const size_t end = head.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) return "";
    const std::string target = head.substr(start + 1, end - start - 1);
    const std::string path = target.substr(0, target.find('?'));
    std::lock_guard lock(mutex_);
    ++hits_[path];
    bodies_[path] = body;
    heads_[path] = head;
    targets_[path] = target;
    return path;
}

std::string HttpServer::Respond(const std::string& path) const
{
    if (path.empty()) return Serialize(HttpResponse{"text/plain", "bad request", 400, {}});
    const auto it = pages_.find(path);
    return Serialize(it != pages_.end() ? it->second : HttpResponse{"text/plain", "not found", 404, {}});
}

void HttpServer::Run()
{
    std::vector<Client> clients;
    for (;;) {
        // Entries 0 and 1 are fixed, so client i is at fds[i + 2]. New clients are added only
        // after the loop over them, which keeps the two lists in step. poll skips an entry whose
        // descriptor is -1.
        std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        // A client kept waiting is not read: it has asked all it will.
        for (const Client& c : clients) fds.push_back({c.waitingFor.empty() ? c.fd : -1, POLLIN, 0});
        // The timeout makes the loop come round without traffic, to see released paths and passed
        // deadlines.
        if (poll(fds.data(), fds.size(), 100) < 0) continue;
        if (fds[0].revents) break;

        const auto now = std::chrono::steady_clock::now();
        std::vector<Client> open;
        for (size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            // A client that waits for a held path has no deadline; it may wait as long as the test
            // wants.
            bool done = c.waitingFor.empty() && now > c.deadline;
            if (!c.waitingFor.empty()) {
                if (!Held(c.waitingFor)) {
                    // The answer is built again from the unchanged page, so leaving out the first
                    // `sent` bytes continues it exactly.
                    SendAll(c.fd, Respond(c.waitingFor).substr(c.sent));
                    done = true;
                }
            } else if (!done && fds[i + 2].revents) {
                char buffer[4096];
                const ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n <= 0) {
                    done = true;
                } else {
                    c.head.append(buffer, static_cast<size_t>(n));
                    const size_t headEnd = c.head.find("\r\n\r\n");
                    // `end` is where the request should end: head, 4 bytes of blank line, body.
                    // The head is passed with its last line break, so that its last header line is
                    // complete too.
                    const size_t end = headEnd == std::string::npos
                                           ? std::string::npos
                                           : headEnd + 4 + ContentLength(c.head.substr(0, headEnd + 2));
                    if (end != std::string::npos && end <= kMaxHead && c.head.size() >= end) {
                        const std::string path =
                            Arrived(c.head.substr(0, headEnd), c.head.substr(headEnd + 4, end - headEnd - 4));
                        if (!path.empty() && Held(path)) {
                            c.waitingFor = path;  // answered (in full) once released
                            const std::string first = FirstPart(path);
                            SendAll(c.fd, first);
                            c.sent = first.size();
                        } else {
                            SendAll(c.fd, Respond(path));
                            done = true;
                        }
                    } else if (c.head.size() > kMaxHead || (end != std::string::npos && end > kMaxHead)) {
                        SendAll(c.fd, Serialize(HttpResponse{"text/plain", "", 431, {}}));
                        done = true;
                    }
                }
            }
            if (done)
                close(c.fd);
            else
                open.push_back(std::move(c));
        }
        clients = std::move(open);

        if (fds[1].revents) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && clients.size() >= kMaxClients) {
                close(fd);
            } else if (fd >= 0) {
                // One thread serves everybody, so a client that stops reading may hold a send for
                // 2 seconds at most.
                const timeval sendTimeout{2, 0};
                setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
                clients.push_back({fd, {}, now + kClientTimeout, {}});
            }
        }
    }
    for (const Client& c : clients) close(c.fd);
}

}  // namespace test
