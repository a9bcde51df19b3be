/*
 * Connects to a message bus, exports one object under the notifications name and answers its calls
 * in-process. The constructor does all the setup with blocking calls, and registration_ stays
 * nonzero only if every step succeeded. After that GDBus hands each incoming call to Call, which
 * appends to shown_ and replies. Calls arrive through the main context that was the thread default
 * at construction, so nothing is recorded unless that loop runs.
 */
#include "desktop/NotificationServer.h"

namespace test {

namespace {
// GDBus checks incoming arguments against these signatures before dispatching, which is why Call
// can read children by index without testing their types.
constexpr const char* kInterface = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";
}  // namespace

NotificationServer::NotificationServer(const std::string& address)
{
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    node_ = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    // Either pointer may be null here; registration_ then stays 0 and the destructor releases
    // whichever one was created.
    if (!connection_ || !node_) return;
    static const GDBusInterfaceVTable kVTable = {Call, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications",
                                                      node_->interfaces[0], &kVTable, this, nullptr, nullptr);
    // The name is requested after the object is registered, so a client that finds the name also
    // finds the object behind it.
    GVariant* owned = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.Notifications", 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, nullptr);
    if (owned) {
        g_variant_unref(owned);
    } else if (registration_) {
        g_dbus_connection_unregister_object(connection_, registration_);
        registration_ = 0;
    }
}

NotificationServer::~NotificationServer()
{
    // Unregistering comes first because the registration holds a raw pointer to this object.
    if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
    if (node_) g_dbus_node_info_unref(node_);
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
}

void NotificationServer::Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
{
    auto* self = static_cast<NotificationServer*>(data);
    const std::string name = method;
    if (name == "Notify") {
        // The "&s" format borrows pointers into parameters, so both texts are copied into shown_
        // and nothing is freed here.
        const gchar *summary = nullptr, *body = nullptr;
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        self->shown_.push_back(std::string(summary) + ": " + body);
        // The id is the count after the append: the first notification gets 1, the second 2, and 0
        // is never returned.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", static_cast<guint>(self->shown_.size())));
    } else if (name == "GetCapabilities") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new_parsed("(@as ['body'],)"));
    } else if (name == "GetServerInformation") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test", "vornix", "1", "1.2"));
    } else {
        // Of the declared methods only CloseNotification gets here; a null value sends an empty
        // reply.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

}  // namespace test
