#pragma once
// One handler of a GObject signal, disconnected when its owner goes, so the
// object never calls back into an owner that no longer exists.
#include <utility>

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
