#pragma once
// The desktop's notification server (org.freedesktop.Notifications) on a
// test's own session bus: it records what programs show through it.
#include <gio/gio.h>

#include <string>
#include <vector>

namespace test {

class NotificationServer {
public:
    // Serves on the bus at `address` once the constructor returns (Ready()),
    // from the main loop the test runs.
    explicit NotificationServer(const std::string& address);
    ~NotificationServer();
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    bool Ready() const { return registration_ != 0; }
    // Each notification shown, as "summary: body".
    const std::vector<std::string>& Shown() const { return shown_; }

private:
    static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    guint registration_ = 0;
    std::vector<std::string> shown_;
};

}  // namespace test
