#include "gtk_platform.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "appindicator_tray.hpp"
#include "gobject_ptr.hpp"
#include "unix_instance_guard.hpp"
#include "web_automation.hpp"
#include "webkit_window.hpp"

namespace tapquarry::platform::gtk {

result<void> gio_link_opener::open(std::string_view uri) {
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(std::string(uri).c_str(), nullptr, &raw)) {
    gerror_ptr failure(raw);
    return error{failure ? failure->message : "no handler"};
  }
  return {};
}

void gtk_process_service::exit(int code) { m_loop.quit(code); }

result<void> gtk_process_service::restart() {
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
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  ::execv(executable, argv.data());
  return error{std::string("exec failed: ") + std::strerror(errno)};
}

}  // namespace tapquarry::platform::gtk
