#pragma once
// The background work of an update service: each job on its own thread, a stop flag the jobs poll
// so that ending the app never waits for a whole download, and every thread joined at the end.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tapquarry::update {

class update_workers {
 public:
  update_workers() = default;
  update_workers(const update_workers&) = delete;
  update_workers& operator=(const update_workers&) = delete;
  ~update_workers() { stop_and_join(); }

  template <typename Work>
  void start(Work work) {
    std::lock_guard lock(m_mutex);
    m_threads.emplace_back(std::move(work));
  }

  bool stopping() const { return m_stopping.load(); }

  // From the owner's thread, never from a job: tells the jobs to stop and waits for them.
  void stop_and_join() {
    m_stopping = true;
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(m_mutex);
      threads.swap(m_threads);
    }
    for (auto& thread : threads) thread.join();
  }

 private:
  std::atomic<bool> m_stopping{false};
  std::mutex m_mutex;
  std::vector<std::thread> m_threads;
};

}  // namespace tapquarry::update
