/*
 * Runs the periodic reward tick on a detached thread. start() bumps a shared generation and spawns
 * tick_loop with its own copy of the shared state. stop() only clears the running flag. The loop
 * emits after each sleep for as long as the flag is set and its generation is still the current
 * one.
 */
#include "reward_tick_timer.hpp"

#include <system_error>

namespace tapquarry {

reward_tick_hooks default_reward_tick_hooks(log_sink log, std::function<void()> emit) {
  reward_tick_hooks hooks;
  hooks.log = std::move(log);
  hooks.emit = std::move(emit);
  hooks.sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
  hooks.spawn = [](std::function<void()> body) -> result<void> {
    try {
      std::thread(std::move(body)).detach();
      return {};
    } catch (const std::system_error& failure) {
      // Thread creation reports failure by throwing std::system_error. It is turned into an error
      // result so that start() can undo its running flag.
      return error{failure.what()};
    }
  };
  return hooks;
}

reward_tick_timer::reward_tick_timer(reward_tick_hooks hooks)
    : m_state(std::make_shared<shared_state>()) {
  m_state->hooks = std::move(hooks);
}

result<void> reward_tick_timer::start() {
  // exchange returns the previous value, so a second start() while running returns success without
  // spawning anything.
  if (m_state->running.exchange(true)) {
    return {};
  }
  const auto generation = ++m_state->generation;
  auto started = m_state->hooks.spawn(
      [state = m_state, generation] { tick_loop(state, generation); });
  if (!started) {
    m_state->running.store(false);
    m_state->hooks.log("[deskapp] reward poll thread could not start: " + started.failure().message);
    return started;
  }
  return {};
}

void reward_tick_timer::stop() { m_state->running.store(false); }

bool reward_tick_timer::running() const { return m_state->running.load(); }

void reward_tick_timer::tick_loop(const std::shared_ptr<shared_state>& state,
                                  std::uint64_t generation) {
  auto& hooks = state->hooks;
  auto wanted = [&] { return state->running.load() && state->generation.load() == generation; };
  hooks.log("[deskapp] reward poll thread started");
  while (wanted()) {
    hooks.sleep(reward_tick_interval);
    // Checked again after the sleep, so a stop() during the wait of up to 15 s emits nothing more.
    if (!wanted()) {
      break;
    }
    // A failed emission is dropped; the timer keeps its schedule.
    try {
      hooks.log("[deskapp] reward-tick → emit");
      hooks.emit();
    } catch (...) {
    }
  }
  hooks.log("[deskapp] reward poll thread stopped");
}

}  // namespace tapquarry
