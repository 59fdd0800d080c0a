/* A tray host for tests: owns org.kde.StatusNotifierWatcher on the session bus and accepts every
 * item that registers, as a desktop's panel does. Prints "ready" once the name is owned. */
#include <stdio.h>

#include <gio/gio.h>

/* Declares the watcher interface the host answers on: two registration methods that each take one
   string, and three read-only properties. */
static const char introspection[] =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "</interface></node>";

/* Every method call, registration of either kind, gets an empty success reply and nothing is
   recorded, so any item that registers is accepted. */
static void on_call(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                    const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                    gpointer data) {
  (void)bus, (void)sender, (void)path, (void)interface, (void)method, (void)parameters, (void)data;
  g_dbus_method_invocation_return_value(invocation, NULL);
}

/* The host is always reported as registered and the protocol version as 0. Any other property,
   RegisteredStatusNotifierItems included, gets an empty string array, since no registrations are
   kept. */
static GVariant* on_property(GDBusConnection* bus, const char* sender, const char* path,
                             const char* interface, const char* name, GError** error, gpointer data) {
  (void)bus, (void)sender, (void)path, (void)interface, (void)error, (void)data;
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  return g_variant_new_strv(NULL, 0);
}

/* Set in main before the name is requested, so it is ready when on_bus runs. */
static GDBusInterfaceInfo* interface_info;

static void on_bus(GDBusConnection* bus, const char* name, gpointer data) {
  (void)name, (void)data;
  /* static because the registration keeps a pointer to the vtable for as long as the object is
     registered. No set_property handler is given because every property is read-only. */
  static const GDBusInterfaceVTable vtable = {on_call, on_property, NULL, {0}};
  /* The object is registered when the bus connection is acquired, before the name is owned, so
     calls are answered by the time "ready" is printed. */
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", interface_info, &vtable, NULL, NULL, NULL);
}

static void on_name(GDBusConnection* bus, const char* name, gpointer data) {
  (void)bus, (void)name, (void)data;
  /* Flushed at once so a test reading this process through a pipe sees the line without waiting
     for stdout's buffer to fill. */
  printf("ready\n");
  fflush(stdout);
}

static void on_lost(GDBusConnection* bus, const char* name, gpointer loop) {
  (void)bus, (void)name;
  /* Losing or failing to get the name ends the main loop; main then returns 1, so any exit counts
     as a failure. */
  g_main_loop_quit(loop);
}

int main(void) {
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, NULL);
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  /* The introspection XML holds a single interface, so index 0 is the watcher interface. */
  interface_info = node->interfaces[0];
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus,
                 on_name, on_lost, loop, NULL);
  g_main_loop_run(loop);
  return 1;
}
