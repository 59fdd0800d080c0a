#pragma once
#include <functional>

namespace tapquarry::platform {

class main_loop {
 public:
  virtual ~main_loop() = default;
  // Thread-safe: runs `work` later on the main thread.
  virtual void post(std::function<void()> work) = 0;
  virtual int run() = 0;
  virtual void quit(int exit_code) = 0;
};

}  // namespace tapquarry::platform
