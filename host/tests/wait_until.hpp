#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tapquarry::testing {

// Polls a condition that another thread makes true; gives up after a few seconds.
inline bool wait_until(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Stands in for the timer's sleep: each sleeper waits until the test releases it, oldest first.
class step_sleeper {
 public:
  void sleep(std::chrono::milliseconds duration) {
    std::unique_lock lock(m_mutex);
    const auto ticket = m_next_ticket++;
    m_durations.push_back(duration);
    ++m_sleeping;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_released > ticket; });
    --m_sleeping;
  }
  void release_one() {
    std::lock_guard lock(m_mutex);
    ++m_released;
    m_changed.notify_all();
  }
  int sleeping() const {
    std::lock_guard lock(m_mutex);
    return m_sleeping;
  }
  std::vector<std::chrono::milliseconds> durations() const {
    std::lock_guard lock(m_mutex);
    return m_durations;
  }
  // Lets every sleeper go so that no thread outlives the test waiting forever.
  ~step_sleeper() { release_all(); }
  void release_all() {
    std::lock_guard lock(m_mutex);
    m_released = 1 << 30;
    m_changed.notify_all();
  }

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_next_ticket = 0;
  int m_released = 0;
  int m_sleeping = 0;
  std::vector<std::chrono::milliseconds> m_durations;
};

}  // namespace tapquarry::testing
