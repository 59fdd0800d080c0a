#include "appindicator_tray.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "callback_guard.hpp"
#include "gobject_ptr.hpp"

namespace tapquarry::platform::gtk {

namespace {

constexpr const char* entry_id_key = "tapquarry-entry-id";
// The StatusNotifier host's registry; AppIndicator icons are shown only while it is on the bus.
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";

// The image file itself when it can be decoded, else the fallback bytes written to a private
// file (AppIndicator takes icons by path).
result<std::string> choose_icon(const tray_settings& settings) {
  if (gerror_ptr failure; !settings.icon_path.empty()) {
    GError* raw = nullptr;
    gobject_ptr<GdkPixbuf> image(gdk_pixbuf_new_from_file(settings.icon_path.c_str(), &raw));
    failure.reset(raw);
    if (image) {
      return std::string(gchar_ptr(g_canonicalize_filename(settings.icon_path.c_str(), nullptr)).get());
    }
  }
  gchar_ptr directory(g_build_filename(g_get_user_runtime_dir(), settings.identifier.c_str(), nullptr));
  g_mkdir_with_parents(directory.get(), 0700);
  gchar_ptr path(g_build_filename(directory.get(), "window-icon.png", nullptr));
  GError* raw = nullptr;
  if (!g_file_set_contents(path.get(), reinterpret_cast<const gchar*>(settings.fallback_icon.data()),
                           static_cast<gssize>(settings.fallback_icon.size()), &raw)) {
    gerror_ptr failure(raw);
    return error{std::string("could not write the tray icon: ") + failure->message};
  }
  return std::string(path.get());
}

class appindicator_tray final : public tray {
 public:
  explicit appindicator_tray(tray_settings settings) : m_settings(std::move(settings)) {}

  ~appindicator_tray() override {
    if (m_watch) g_bus_unwatch_name(m_watch);
    for (auto* item : m_items) g_signal_handlers_disconnect_by_data(item, this);
    if (m_indicator) g_signal_handlers_disconnect_by_data(m_indicator.get(), this);
  }

  result<void> build() {
    auto icon = choose_icon(m_settings);
    if (!icon) return icon.failure();
    m_icon_source = icon.value();

    // The session bus first: AppIndicator asks for it asynchronously and, in parallel, looks for the
    // tray host; when the host's answer came first, it built its watcher proxy on no connection
    // (a GLib-GIO critical at start-up). Held until the indicator is gone, so that its last status
    // change still has a connection to go out on.
    m_bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));

    m_indicator.reset(app_indicator_new(m_settings.identifier.c_str(), m_icon_source.c_str(),
                                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
    if (!m_indicator) return error{"could not create the tray icon"};
    app_indicator_set_title(m_indicator.get(), m_settings.tooltip.c_str());
    app_indicator_set_icon_full(m_indicator.get(), m_icon_source.c_str(), m_settings.tooltip.c_str());

    auto* menu = gtk_menu_new();
    GtkWidget* show_item = nullptr;
    if (!menu) return error{"could not create the tray menu"};
    for (const auto& entry : m_settings.menu) {
      GtkWidget* item = entry.separator ? gtk_separator_menu_item_new()
                                        : gtk_menu_item_new_with_label(entry.text.c_str());
      if (!entry.separator) {
        gtk_widget_set_sensitive(item, entry.enabled);
        g_object_set_data_full(G_OBJECT(item), entry_id_key, g_strdup(entry.id.c_str()), g_free);
        g_signal_connect(item, "activate", G_CALLBACK(&appindicator_tray::on_activate), this);
        m_items.push_back(item);
        if (entry.id == "show") show_item = item;
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    app_indicator_set_menu(m_indicator.get(), GTK_MENU(menu));
    // StatusNotifier hosts report no double click; their secondary activation (middle click)
    // stands in for it and does what "Show Tapquarry" does.
    if (show_item) app_indicator_set_secondary_activate_target(m_indicator.get(), show_item);
    app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
    watch_tray_host();
    return {};
  }

  std::string icon_source() const override { return m_icon_source; }
  bool has_host() const override { return m_has_host; }

  void set_entry_text(std::string_view entry_id, std::string_view text) override {
    for (auto* item : m_items) {
      const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), entry_id_key));
      if (id && entry_id == id) gtk_menu_item_set_label(GTK_MENU_ITEM(item), std::string(text).c_str());
    }
  }

 private:
  static void on_activate(GtkMenuItem* item, gpointer data) {
    auto* self = static_cast<appindicator_tray*>(data);
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), entry_id_key));
    without_exceptions("tray menu", [&] {
      if (id && self->m_settings.on_menu) self->m_settings.on_menu(id);
    });
  }

  // Asked once now, so that the answer is right before the main loop runs; the watch follows a
  // tray host that starts or stops later.
  void watch_tray_host() {
    if (!m_bus) return;
    gvariant_ptr owned(g_dbus_connection_call_sync(
        m_bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", watcher_name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
    if (owned) {
      gboolean has_owner = FALSE;
      g_variant_get(owned.get(), "(b)", &has_owner);
      m_has_host = has_owner;
    }
    m_watch = g_bus_watch_name_on_connection(
        m_bus.get(), watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
          static_cast<appindicator_tray*>(data)->m_has_host = true;
        },
        [](GDBusConnection*, const gchar*, gpointer data) {
          static_cast<appindicator_tray*>(data)->m_has_host = false;
        },
        this, nullptr);
  }

  tray_settings m_settings;
  gobject_ptr<GDBusConnection> m_bus;  // outlives m_indicator
  guint m_watch = 0;
  bool m_has_host = false;
  gobject_ptr<AppIndicator> m_indicator;
  std::vector<GtkWidget*> m_items;  // owned by the menu, which the indicator owns
  std::string m_icon_source;
};

}  // namespace

result<std::unique_ptr<tray>> create_appindicator_tray(tray_settings settings) {
  auto created = std::make_unique<appindicator_tray>(std::move(settings));
  if (auto built = created->build(); !built) return built.failure();
  return std::unique_ptr<tray>(std::move(created));
}

}  // namespace tapquarry::platform::gtk
