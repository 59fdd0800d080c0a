#pragma once
#include "../main_loop.hpp"

namespace tapquarry::platform::win32 {

// The thread's Win32 message loop. Posted work goes to a message-only window, so it also runs
// while a menu or message box has its own modal loop; `post` and `poster` work from any thread.
class win32_main_loop final : public main_loop {
 public:
  win32_main_loop();
  win32_main_loop(const win32_main_loop&) = delete;
  win32_main_loop& operator=(const win32_main_loop&) = delete;
  ~win32_main_loop() override;

  void post(std::function<void()> work) override;
  std::function<void(std::function<void()>)> poster() override;
  int run() override;
  void quit(int exit_code) override;
};

}  // namespace tapquarry::platform::win32
