/*
 * Turns a download's callbacks into JSON messages passed to `send`. One state object is shared
 * through a shared_ptr by the three returned lambdas. It adds up chunk sizes and sends a
 * "Progress" message only when 100 ms have passed since the last one. `finished` sends whatever is
 * still unsent before "Finished".
 */
#include "progress_messages.hpp"

#include <chrono>
#include <memory>

namespace tapquarry::update {

download_progress progress_messages(std::function<void(nlohmann::json)> send) {
  using json = nlohmann::json;
  using clock = std::chrono::steady_clock;
  struct state {
    std::function<void(json)> send;
    std::uint64_t unsent = 0;
    clock::time_point last_sent = clock::now();
    void flush() {
      // With zero unsent bytes nothing is sent, so calling finish right after a flush adds no
      // empty Progress message.
      if (unsent > 0) send({{"event", "Progress"}, {"data", {{"chunkLength", unsent}}}});
      unsent = 0;
      last_sent = clock::now();
    }
  };
  auto shared = std::make_shared<state>(state{.send = std::move(send)});
  download_progress progress;
  progress.started = [shared](std::optional<std::uint64_t> length) {
    shared->send({{"event", "Started"}, {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
  };
  progress.chunk = [shared](std::uint64_t bytes) {
    shared->unsent += bytes;
    // Example: chunks of 10, 20 and 30 bytes within 100 ms of the last message leave unsent at 60.
    // The next chunk that arrives after the interval sends them all in one message.
    if (clock::now() - shared->last_sent >= std::chrono::milliseconds(100)) shared->flush();
  };
  progress.finished = [shared] {
    shared->flush();
    shared->send({{"event", "Finished"}});
  };
  return progress;
}

}  // namespace tapquarry::update
