#pragma once
#include <functional>

namespace tapquarry::platform {

class main_loop {
 public:
  virtual ~main_loop() = default;
  // Thread-safe: runs `work` later on the main thread.
  virtual void post(std::function<void()> work) = 0;
  // The same as a plain function that stays valid for the life of the process, for threads that
  // may outlive this object (the detached reward-tick thread).
  virtual std::function<void(std::function<void()>)> poster() = 0;
  virtual int run() = 0;
  virtual void quit(int exit_code) = 0;
};

}  // namespace tapquarry::platform
