#pragma once
// The reward-tick timer: one detached thread that wakes every 15 s while the flag is set and asks
// for a "mining://reward-tick" emission. The thread never touches the UI toolkit: `emit` must only
// post work to the main loop.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "log.hpp"
#include "result.hpp"

namespace tapquarry {

inline constexpr std::chrono::seconds reward_tick_interval{15};

struct reward_tick_hooks {
  log_sink log;
  std::function<void(std::chrono::milliseconds)> sleep;  // seam for tests
  std::function<void()> emit;                           // called on the timer thread
  // Starts a detached thread; seam for tests that make thread creation fail.
  std::function<result<void>(std::function<void()>)> spawn;
};

reward_tick_hooks default_reward_tick_hooks(log_sink log, std::function<void()> emit);

class reward_tick_timer {
 public:
  explicit reward_tick_timer(reward_tick_hooks hooks);

  // Starts a thread unless one is ticking. Fails only when no thread could be created.
  result<void> start();
  void stop();
  bool running() const;

 private:
  struct shared_state {
    std::atomic<bool> running{false};
    // A restart bumps the generation, so a thread still asleep from before a stop ends on waking
    // instead of ticking beside the new one.
    std::atomic<std::uint64_t> generation{0};
    reward_tick_hooks hooks;
  };
  static void tick_loop(const std::shared_ptr<shared_state>& state, std::uint64_t generation);

  std::shared_ptr<shared_state> m_state;
};

}  // namespace tapquarry
