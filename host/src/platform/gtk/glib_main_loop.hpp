/*
 * Runs GTK's main loop and turns SIGINT and SIGTERM into quit(0); run installs the two signal
 * sources once and the destructor removes them, while post and poster queue work on GLib's default
 * context.
 */
#pragma once
#include "../main_loop.hpp"

namespace tapquarry::platform::gtk {

// The GTK main loop; `post` queues work with g_idle_add_full, safe from any thread.
class glib_main_loop final : public main_loop {
 public:
  glib_main_loop() = default;
  glib_main_loop(const glib_main_loop&) = delete;
  glib_main_loop& operator=(const glib_main_loop&) = delete;
  ~glib_main_loop() override;

  void post(std::function<void()> work) override;
  std::function<void(std::function<void()>)> poster() override;
  int run() override;
  void quit(int exit_code) override;

 private:
  struct quit_signal {
    glib_main_loop* loop;
    const char* name;
  };
  static int on_quit_signal(void* data);

  int m_exit_code = 0;
  bool m_quitting = false;
  // Their addresses are the callback data of the two signal sources, which is one reason copies
  // are deleted.
  quit_signal m_signals[2] = {{this, "SIGINT"}, {this, "SIGTERM"}};
  unsigned m_signal_sources[2] = {};
};

}  // namespace tapquarry::platform::gtk
