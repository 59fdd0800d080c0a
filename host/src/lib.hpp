#pragma once
// The host's chief module: start-up order, the main window, the tray, the close and second-launch
// handling, and the bridge between the page and the host commands.
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log.hpp"
#include "platform/platform.hpp"
#include "reward_tick_timer.hpp"
#include "secret_service.hpp"
#include "update_service.hpp"

namespace tapquarry {

inline constexpr std::string_view product_name = "Tapquarry";
inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view window_title = "Tapquarry — Brenvale";
inline constexpr std::string_view window_hidden_event = "mining://window-hidden";
inline constexpr std::string_view reward_tick_event = "mining://reward-tick";
inline constexpr std::string_view update_progress_event = "updater://progress";
inline constexpr std::string_view close_log_line =
    "[deskapp] window close requested — hiding to tray (mining continues)";
inline constexpr std::string_view close_without_tray_log_line =
    "[deskapp] window close requested — no tray host to come back from, minimising instead (mining continues)";
inline constexpr std::string_view second_launch_log_line =
    "[deskapp] another copy of Tapquarry is already running for this user; it was asked to show its window";
// The last line of a tray Quit, as a signal's "received — quitting" is the last line of Ctrl-C.
inline constexpr std::string_view tray_quit_log_line = "[deskapp] Quit chosen in the tray — quitting";
inline constexpr std::string_view startup_failure_message = "error while running Tapquarry";
// The script world of the bridge relay; the host's message channel exists only there.
inline constexpr std::string_view bridge_world = "tapquarry-bridge";

struct app_config {
  std::string version;
  std::string app_identifier;
  std::string tray_icon_path = "icons/tray-icon.png";  // relative to the working directory
  std::span<const unsigned char> window_icon;
  platform::content_source serve;
  log_sink log = log_to_stdout;
  log_sink report_failure;  // where the start-up failure message goes; stderr when empty
  // Test seams for the reward-tick thread.
  std::function<void(std::chrono::milliseconds)> timer_sleep;
  std::function<result<void>(std::function<void()>)> timer_spawn;
};

std::vector<platform::menu_entry> tray_menu_entries();

// The scripts the main window's top frame receives at document start on the private origin.
std::vector<platform::page_script> page_scripts();
std::string link_interception_script();

class app {
 public:
  app(platform::platform& platform, app_config config, secret_service& secrets,
      update_service& updates);
  ~app();
  app(const app&) = delete;
  app& operator=(const app&) = delete;

  // The whole start-up sequence, then the event loop; returns the process's exit code.
  int run();

  platform::window* find_window(std::string_view label);
  platform::window_settings main_window_settings() const;

  // Stimuli from the desktop, public so that tests can drive them.
  void on_close_requested();
  void on_second_launch(const platform::second_launch& launch);
  void on_tray_menu(std::string_view entry_id);
  void on_tray_double_click();
  void on_bridge_call(std::string_view message, const platform::bridge_reply& reply);
  void on_page_loaded(std::string_view uri);
  navigation_verdict on_navigation(navigation_kind kind, std::string_view uri);
  void emit(std::string_view event);
  void emit(std::string_view event, const nlohmann::json& payload);

  reward_tick_timer& timer() { return *m_timer; }
  const std::string& bridge_token() const { return m_bridge_token; }

 private:
  result<void> run_setup_step();
  void run_update_command(std::string_view command, const nlohmann::json& args,
                          const platform::bridge_reply& reply);
  int fail(const error& failure);

  platform::platform& m_platform;
  app_config m_config;
  secret_service& m_secrets;
  update_service& m_updates;
  std::string m_bridge_token;
  std::unique_ptr<reward_tick_timer> m_timer;
  std::unique_ptr<platform::instance_guard> m_guard;
  std::vector<std::unique_ptr<platform::window>> m_windows;
  std::unique_ptr<platform::tray> m_tray;
  // Work posted from the timer thread checks this before touching the app.
  std::shared_ptr<app*> m_alive;
};

}  // namespace tapquarry
