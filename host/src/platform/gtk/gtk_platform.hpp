#pragma once
#include <memory>
#include <vector>
#include <string>

#include "../platform.hpp"
#include "glib_main_loop.hpp"

namespace tapquarry::platform::gtk {

// Opens addresses with the desktop's default handler (no shell involved).
class gio_link_opener final : public link_opener {
 public:
  result<void> open(std::string_view uri) override;
  void open_watched(std::string_view uri, std::function<void(result<void>)> done) override;
};

// Ends the process through the main loop, so that windows and the web view's profile close
// cleanly; a restart re-executes this program once that is done.
class gtk_process_service final : public process_service {
 public:
  explicit gtk_process_service(glib_main_loop& loop) : m_loop(loop) {}
  void exit(int code) override;
  result<void> restart() override;
  bool restart_requested() const { return m_restart; }

 private:
  glib_main_loop& m_loop;
  bool m_restart = false;
};

class gtk_platform final : public platform {
 public:
  // The display is opened with the first window, so that a second launch hands over even
  // where there is no display.
  static std::unique_ptr<gtk_platform> create();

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
  struct construction_key {
    explicit construction_key() = default;
  };

 public:
  explicit gtk_platform(construction_key) : m_process(m_loop) {}

 private:
  result<void> open_display();

  glib_main_loop m_loop;
  gio_link_opener m_opener;
  gtk_process_service m_process;
};

// Replaces this process with a fresh copy of the same program (or of `executable`, a newly installed
// version); returns only on failure.
result<void> exec_self(const std::vector<std::string>& arguments,
                       const char* executable = "/proc/self/exe");

}  // namespace tapquarry::platform::gtk
