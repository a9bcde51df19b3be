#pragma once
// A site's (or a proxy's) request for a user name and password (HTTP
// authentication), waiting for the user while the load waits. Answered
// with a log-in or cancelled; one dropped unanswered is cancelled, and one
// the engine gave up on (the load stopped) takes no answer.
#include <memory>
#include <string>

typedef struct _WebKitAuthenticationRequest WebKitAuthenticationRequest;

class TLoginRequest {
public:
    explicit TLoginRequest(WebKitAuthenticationRequest* request);
    ~TLoginRequest();
    TLoginRequest(const TLoginRequest&) = delete;
    TLoginRequest& operator=(const TLoginRequest&) = delete;

    // "scheme://host[:port]" of what asks: the site, or the proxy.
    const std::string& Origin() const { return origin_; }
    const std::string& Realm() const { return realm_; }
    bool ForProxy() const { return forProxy_; }
    // The last log-in given for it was refused.
    bool Retry() const { return retry_; }
    bool Answered() const;

    // Logs in for the rest of the run; only the first answer counts.
    void LogIn(const std::string& user, const std::string& password);
    void Cancel();

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
    std::string origin_, realm_;
    bool forProxy_ = false, retry_ = false;
};
