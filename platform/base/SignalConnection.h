#pragma once
// One handler of a GObject signal, disconnected when its owner goes, so the
// object never calls back into an owner that no longer exists.
#include <utility>
#include <vector>

#include <glib-object.h>

class SignalConnection {
public:
    SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data)
        : instance_(instance), id_(g_signal_connect(instance, signal, callback, data))
    {
    }
    SignalConnection(SignalConnection&& other) noexcept
        : instance_(other.instance_), id_(std::exchange(other.id_, 0))
    {
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    SignalConnection& operator=(SignalConnection&&) = delete;
    ~SignalConnection()
    {
        if (id_) g_signal_handler_disconnect(instance_, id_);
    }

private:
    gpointer instance_;
    gulong id_;
};

// A signal and its handler, for a table of the signals an owner handles.
struct SignalBinding {
    const char* signal;
    GCallback callback;
};

// Connects every binding of `table` on `instance` with `data`, into `into`.
template <std::size_t N>
void ConnectSignals(std::vector<SignalConnection>& into, gpointer instance, const SignalBinding (&table)[N],
                    gpointer data)
{
    for (const SignalBinding& b : table) into.emplace_back(instance, b.signal, b.callback, data);
}
