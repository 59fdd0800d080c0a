#pragma once
#include <memory>
#include <string>

#include "../platform.hpp"
#include "shell_link_opener.hpp"
#include "win32_main_loop.hpp"
#include "win32_window.hpp"

namespace tapquarry::platform::win32 {

// Ends the process through the main loop, so that the window, the tray icon and the web view's
// profile close cleanly; a restart starts a new copy once that is done (see restart_requested).
class win32_process_service final : public process_service {
 public:
  explicit win32_process_service(win32_main_loop& loop) : m_loop(loop) {}
  void exit(int code) override { m_loop.quit(code); }
  result<void> restart() override {
    m_restart = true;
    m_loop.quit(0);
    return {};
  }
  bool restart_requested() const { return m_restart; }

 private:
  win32_main_loop& m_loop;
  bool m_restart = false;
};

class win32_platform final : public platform {
 public:
  // Per-monitor DPI awareness and COM for this (the UI) thread; `make_view` fills the window.
  explicit win32_platform(view_factory make_view);
  ~win32_platform() override;
  win32_platform(const win32_platform&) = delete;
  win32_platform& operator=(const win32_platform&) = delete;

  result<std::unique_ptr<instance_guard>> claim_single_instance(
      const std::string& app_identifier, second_launch_handler on_second_launch) override;
  result<std::unique_ptr<window>> create_window(const window_settings& settings,
                                                window_hooks hooks) override;
  result<std::unique_ptr<tray>> create_tray(tray_settings settings) override;

  main_loop& loop() override { return m_loop; }
  link_opener& opener() override { return m_opener; }
  process_service& process() override { return m_process; }
  bool restart_requested() const { return m_process.restart_requested(); }

 private:
  bool m_com_ready = false;
  view_factory m_make_view;
  win32_main_loop m_loop;
  shell_link_opener m_opener;
  win32_process_service m_process;
};

// Starts a new copy of this program with the same command line; after an update, `executable`.
result<void> start_new_copy(const std::wstring& executable = {});

}  // namespace tapquarry::platform::win32
