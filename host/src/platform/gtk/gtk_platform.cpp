/*
 * Backs the platform interface with GTK, GIO and WebKit. gio_link_opener hands addresses to the
 * desktop's default handler, either without waiting or by spawning the handler as a child and
 * answering through a handler_watch shared by a child watch and a timeout. gtk_process_service
 * ends or restarts only by quitting the main loop. gtk_platform opens the display only when a
 * window or tray is created, and exec_self replaces the process image.
 */
#include "gtk_platform.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include "appindicator_tray.hpp"
#include "callback_guard.hpp"
#include "gobject_ptr.hpp"
#include "unix_instance_guard.hpp"
#include "web_automation.hpp"
#include "webkit_window.hpp"

namespace tapquarry::platform::gtk {

result<void> gio_link_opener::open(std::string_view uri) {
  GError* raw = nullptr;
  // The copy gives GIO a NUL-terminated string, which a string_view need not be.
  if (!g_app_info_launch_default_for_uri(std::string(uri).c_str(), nullptr, &raw)) {
    gerror_ptr failure(raw);
    return error{failure ? failure->message : "no handler"};
  }
  return {};
}

namespace {

// A handler still running this long after its start counts as having opened the address.
constexpr guint handler_start_grace_ms = 2000;

// Shared by a handler's child watch, which always fires (it reaps the child) and frees it, and the
// grace timeout; whichever comes first answers.
struct handler_watch {
  std::function<void(result<void>)> done;
  guint grace_source = 0;

  // done is moved out and cleared before it runs, so the later of the timeout and the child exit,
  // or a re-entrant call, finds it empty and does nothing.
  void answer(result<void> outcome) {
    if (!done) return;
    auto once = std::move(done);
    done = nullptr;
    once(std::move(outcome));
  }
};

void remember_pid(GDesktopAppInfo*, GPid pid, gpointer data) { *static_cast<GPid*>(data) = pid; }

gboolean on_grace_over(gpointer data) {
  auto* watch = static_cast<handler_watch*>(data);
  // Returning G_SOURCE_REMOVE ends this source, so the id is cleared for on_handler_exit not to
  // remove it again.
  watch->grace_source = 0;
  without_exceptions("link opener", [watch] { watch->answer({}); });
  return G_SOURCE_REMOVE;
}

void on_handler_exit(GPid pid, gint status, gpointer data) {
  g_spawn_close_pid(pid);
  // The child is not reaped by GLib (G_SPAWN_DO_NOT_REAP_CHILD), so this watch always fires, and
  // it alone frees the handler_watch.
  std::unique_ptr<handler_watch> watch(static_cast<handler_watch*>(data));
  if (watch->grace_source) g_source_remove(watch->grace_source);
  GError* raw = nullptr;
  // Example: a handler that passes the address to a browser already running and exits 0 after 300
  // ms answers success here, before the 2000 ms grace.
  if (g_spawn_check_wait_status(status, &raw)) {
    // Handed to a browser that was already running.
    without_exceptions("link opener", [&] { watch->answer({}); });
    return;
  }
  gerror_ptr failure(raw);
  std::string reason = std::string("the browser ended at once (") +
                       (failure ? failure->message : "failed") + ")";
  without_exceptions("link opener", [&] { watch->answer(error{reason}); });
}

}  // namespace

void gio_link_opener::open_watched(std::string_view uri, std::function<void(result<void>)> done) {
  std::string address(uri);
  gchar_ptr scheme(g_uri_parse_scheme(address.c_str()));
  gobject_ptr<GAppInfo> handler(scheme ? g_app_info_get_default_for_uri_scheme(scheme.get()) : nullptr);
  // Without a scheme, or for a handler that is not a desktop entry, open() answers at once and
  // reports only launch errors.
  if (!handler || !G_IS_DESKTOP_APP_INFO(handler.get())) {
    done(open(uri));
    return;
  }
  // A one-node list: the braces leave next and prev null.
  GList uris{};
  uris.data = address.data();
  GPid pid = 0;
  GError* raw = nullptr;
  // Our own child, so that a browser refusing to run (no display, run as root) is seen failing.
  if (!g_desktop_app_info_launch_uris_as_manager(
          G_DESKTOP_APP_INFO(handler.get()), &uris, nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
          remember_pid, &pid, &raw)) {
    gerror_ptr failure(raw);
    done(error{failure ? failure->message : "the browser did not start"});
    return;
  }
  // pid stays 0 when remember_pid was never called.
  if (pid <= 0) {  // started through D-Bus: nothing of ours to watch
    done({});
    return;
  }
  auto* watch = new handler_watch{std::move(done)};
  // Example: a browser exiting with status 1 after 500 ms answers an error; one still running at
  // 2000 ms answers success, and its later exit only frees the watch.
  watch->grace_source = g_timeout_add(handler_start_grace_ms, on_grace_over, watch);
  g_child_watch_add(pid, on_handler_exit, watch);
}

void gtk_process_service::exit(int code) { m_loop.quit(code); }

result<void> gtk_process_service::restart() {
  // The flag is set before quitting, so main reads it once run() has returned; the re-exec itself
  // happens there.
  m_restart = true;
  m_loop.quit(0);
  return {};
}

std::unique_ptr<gtk_platform> gtk_platform::create() {
  limit_remote_inspection();
  return std::make_unique<gtk_platform>(construction_key{});
}

result<void> gtk_platform::open_display() {
  if (!gtk_init_check(nullptr, nullptr)) {
    return error{"cannot open the display"};
  }
  return {};
}

result<std::unique_ptr<instance_guard>> gtk_platform::claim_single_instance(
    const std::string& app_identifier, second_launch_handler on_second_launch) {
  auto paths = default_instance_paths(app_identifier);
  if (!paths) return paths.failure();
  return claim_instance(paths.value(), std::move(on_second_launch));
}

result<std::unique_ptr<window>> gtk_platform::create_window(const window_settings& settings,
                                                            window_hooks hooks) {
  if (auto display = open_display(); !display) return display.failure();
  return create_webkit_window(settings, std::move(hooks));
}

result<std::unique_ptr<tray>> gtk_platform::create_tray(tray_settings settings) {
  if (auto display = open_display(); !display) return display.failure();
  return create_appindicator_tray(std::move(settings));
}

result<void> exec_self(const std::vector<std::string>& arguments, const char* executable) {
  std::vector<char*> argv;
  // execv takes char* but does not change the strings; arguments outlive the call.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Buffered stdout would be lost when the process image is replaced.
  std::fflush(stdout);
  ::execv(executable, argv.data());
  return error{std::string("exec failed: ") + std::strerror(errno)};
}

}  // namespace tapquarry::platform::gtk
