#pragma once
#include "../main_loop.hpp"

namespace tapquarry::platform::gtk {

// The GTK main loop; `post` queues work with g_idle_add_full, safe from any thread.
class glib_main_loop final : public main_loop {
 public:
  void post(std::function<void()> work) override;
  std::function<void(std::function<void()>)> poster() override;
  int run() override;
  void quit(int exit_code) override;

 private:
  int m_exit_code = 0;
};

}  // namespace tapquarry::platform::gtk
