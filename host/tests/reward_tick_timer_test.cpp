/*
 * Drives reward_tick_timer with its sleep and spawn hooks replaced, so the ticking thread parks in
 * step_sleeper on each sleep and the test releases it one step at a time. The fixture builds the
 * timer from the default hooks with a counting emit callback. Tests wait for observable states
 * (parked sleepers, emission counts, log lines) through wait_until instead of fixed delays. Each
 * thread's life is bracketed by the started and stopped lines, and the fixture's destructor stops
 * the timer, releases every sleeper and waits until both counts match, so no thread outlives the
 * test.
 */
#include "reward_tick_timer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <memory>

#include "fakes.hpp"
#include "wait_until.hpp"

namespace tapquarry {
namespace {

using testing::log_capture;
using testing::step_sleeper;
using testing::wait_until;

// These must match the timer's output exactly, because count compares whole lines.
constexpr std::string_view started = "[deskapp] reward poll thread started";
constexpr std::string_view stopped = "[deskapp] reward poll thread stopped";
constexpr std::string_view tick = "[deskapp] reward-tick → emit";

// Sleeper and counters outlive the detached threads: they are shared with them.
struct timer_fixture {
  std::shared_ptr<step_sleeper> sleeper = std::make_shared<step_sleeper>();
  std::shared_ptr<log_capture> logs = std::make_shared<log_capture>();
  std::shared_ptr<std::atomic<int>> emissions = std::make_shared<std::atomic<int>>(0);
  bool spawn_fails = false;
  bool emit_throws_first = false;

  std::unique_ptr<reward_tick_timer> timer;

  reward_tick_timer& make() {
    // exchange returns the old value, so with emit_throws_first the first emit throws "page gone"
    // and every later one counts; without it, thrown starts true and nothing throws.
    auto thrown = std::make_shared<std::atomic<bool>>(!emit_throws_first);
    auto hooks = default_reward_tick_hooks(logs->sink(), [count = emissions, thrown] {
      if (!thrown->exchange(true)) throw std::runtime_error("page gone");
      ++*count;
    });
    hooks.sleep = [s = sleeper](std::chrono::milliseconds d) { s->sleep(d); };
    // The real spawn is kept so the wrapper can still start a thread once spawn_fails is cleared.
    auto real_spawn = hooks.spawn;
    // spawn_fails is read at each start, not at make, so a test can flip it between starts.
    hooks.spawn = [this, real_spawn](std::function<void()> body) -> result<void> {
      if (spawn_fails) return error{"no threads left"};
      return real_spawn(std::move(body));
    };
    timer = std::make_unique<reward_tick_timer>(std::move(hooks));
    return *timer;
  }
  ~timer_fixture() {
    if (timer) timer->stop();
    sleeper->release_all();
    // Waits until every started thread has logged stopped; a thread still running would touch the
    // shared log after the test ends.
    wait_until([&] { return logs->count(started) == logs->count(stopped); });
  }
};

TEST(reward_tick_timer, first_tick_comes_one_interval_after_start_and_repeats) {
  timer_fixture f;
  auto& timer = f.make();
  ASSERT_TRUE(timer.start().ok());
  // One parked sleeper with no emission yet shows the thread sleeps before its first tick.
  ASSERT_TRUE(wait_until([&] { return f.sleeper->sleeping() == 1; }));
  EXPECT_EQ(f.emissions->load(), 0);
  f.sleeper->release_one();
  ASSERT_TRUE(wait_until([&] { return f.sleeper->sleeping() == 1 && f.emissions->load() == 1; }));
  f.sleeper->release_one();
  ASSERT_TRUE(wait_until([&] { return f.emissions->load() == 2; }));
  // The first requested sleep is 15 seconds.
  EXPECT_EQ(f.sleeper->durations().front(), std::chrono::seconds(15));
  auto lines = f.logs->lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], started);
  EXPECT_EQ(lines[1], tick);
  EXPECT_EQ(lines[2], tick);
}

TEST(reward_tick_timer, second_start_while_running_changes_nothing) {
  timer_fixture f;
  auto& timer = f.make();
  ASSERT_TRUE(timer.start().ok());
  ASSERT_TRUE(timer.start().ok());
  ASSERT_TRUE(wait_until([&] { return f.sleeper->sleeping() == 1; }));
  f.sleeper->release_one();
  // Still one sleeper after the tick proves the second start did not add a thread.
  ASSERT_TRUE(wait_until([&] { return f.emissions->load() == 1 && f.sleeper->sleeping() == 1; }));
  EXPECT_EQ(f.logs->count(started), 1);
  EXPECT_EQ(f.logs->count(tick), 1);
}

TEST(reward_tick_timer, stop_before_any_start_does_nothing) {
  timer_fixture f;
  auto& timer = f.make();
  timer.stop();
  EXPECT_FALSE(timer.running());
  EXPECT_TRUE(f.logs->lines().empty());
}

TEST(reward_tick_timer, stop_during_sleep_suppresses_the_due_tick_and_ends_the_thread) {
  timer_fixture f;
  auto& timer = f.make();
  ASSERT_TRUE(timer.start().ok());
  ASSERT_TRUE(wait_until([&] { return f.sleeper->sleeping() == 1; }));
  // Stopped while the thread is parked; on waking it must end without emitting.
  timer.stop();
  f.sleeper->release_one();
  ASSERT_TRUE(wait_until([&] { return f.logs->count(stopped) == 1; }));
  EXPECT_EQ(f.emissions->load(), 0);
  EXPECT_EQ(f.logs->count(tick), 0);
}

TEST(reward_tick_timer, stop_then_start_during_sleep_leaves_one_ticking_thread) {
  timer_fixture f;
  auto& timer = f.make();
  ASSERT_TRUE(timer.start().ok());
  ASSERT_TRUE(wait_until([&] { return f.sleeper->sleeping() == 1; }));
  timer.stop();
  ASSERT_TRUE(timer.start().ok());
  // Two sleepers: the superseded thread and the new one, both parked.
  ASSERT_TRUE(wait_until([&] { return f.sleeper->sleeping() == 2; }));

  // The old thread wakes first: it sees it was superseded and ends without a tick.
  f.sleeper->release_one();
  ASSERT_TRUE(wait_until([&] { return f.logs->count(stopped) == 1; }));
  EXPECT_EQ(f.emissions->load(), 0);

  // Only the new thread ticks from here on.
  f.sleeper->release_one();
  ASSERT_TRUE(wait_until([&] { return f.emissions->load() == 1 && f.sleeper->sleeping() == 1; }));
  f.sleeper->release_one();
  ASSERT_TRUE(wait_until([&] { return f.emissions->load() == 2 && f.sleeper->sleeping() == 1; }));
  EXPECT_EQ(f.logs->count(started), 2);
  EXPECT_EQ(f.logs->count(stopped), 1);
}

TEST(reward_tick_timer, a_failed_emission_keeps_the_schedule) {
  timer_fixture f;
  // Set before make(): the emit hook reads it when it is built.
  f.emit_throws_first = true;
  auto& timer = f.make();
  auto emissions = f.emissions;
  ASSERT_TRUE(timer.start().ok());
  ASSERT_TRUE(wait_until([&] { return f.sleeper->sleeping() == 1; }));
  f.sleeper->release_one();
  // The tick is logged even though emit threw, and the thread goes back to sleep.
  ASSERT_TRUE(wait_until([&] { return f.sleeper->sleeping() == 1 && f.logs->count(tick) == 1; }));
  EXPECT_EQ(emissions->load(), 0);
  f.sleeper->release_one();
  ASSERT_TRUE(wait_until([&] { return emissions->load() == 1; }));
  // No stopped line: the failed emission did not end the thread.
  EXPECT_EQ(f.logs->count(stopped), 0);
}

TEST(reward_tick_timer, failed_thread_creation_is_reported_and_a_later_start_retries) {
  timer_fixture f;
  auto& timer = f.make();
  f.spawn_fails = true;
  auto first = timer.start();
  ASSERT_FALSE(first.ok());
  // A failed spawn leaves the timer not running, so the next start tries again.
  EXPECT_FALSE(timer.running());
  f.spawn_fails = false;
  ASSERT_TRUE(timer.start().ok());
  ASSERT_TRUE(wait_until([&] { return f.logs->count(started) == 1; }));
}

}  // namespace
}  // namespace tapquarry
