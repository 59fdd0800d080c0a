#include "signed_update_service.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace tapquarry::update {

namespace {

using json = nlohmann::json;

json describe(const release& offered, const std::string& running_version) {
  return json{{"available", true},
              {"currentVersion", running_version},
              {"version", offered.version},
              {"date", offered.pub_date.empty() ? json(nullptr) : json(offered.pub_date)},
              {"body", offered.notes},
              {"rawJson", offered.manifest}};
}

// This copy can update itself: it runs from an install tree and trusts a key.
result<install_tree> updatable_tree(const update_settings& settings, const std::filesystem::path& executable) {
  if (!parse_public_key_setting(settings.public_key)) return error{"no update key is configured in this build"};
  return install_tree::locate(executable, settings.running_version);
}

}  // namespace

// Outlives the service when a worker is still running at exit.
struct signed_update_service::shared {
  update_settings settings;
  std::filesystem::path executable;
  main_thread_poster post;
  std::atomic<bool> installing{false};
  mutable std::mutex mutex;
  std::optional<restart_target> restart;  // guarded by mutex
};

signed_update_service::signed_update_service(update_settings settings, std::filesystem::path executable,
                                             main_thread_poster post)
    : m_shared(std::make_shared<shared>()) {
  m_shared->settings = std::move(settings);
  m_shared->executable = std::move(executable);
  m_shared->post = std::move(post);
}

void signed_update_service::check(const json&, update_reply done) {
  std::thread([state = m_shared, done = std::move(done)] {
    result<json> answer = json(nullptr);
    if (auto tree = updatable_tree(state->settings, state->executable); !tree) {
      answer = tree.failure();
    } else if (auto found = find_update(state->settings); !found) {
      answer = found.failure();
    } else if (found.value()) {
      answer = describe(*found.value(), state->settings.running_version);
    }
    state->post([done, answer = std::move(answer)] { done(answer); });
  }).detach();
}

void signed_update_service::install(const json&, update_progress progress, update_reply done) {
  if (m_shared->installing.exchange(true)) {
    done(error{"an update is already being installed"});
    return;
  }
  std::thread([state = m_shared, progress = std::move(progress), done = std::move(done)] {
    auto send = [&](json message) {
      state->post([progress, message = std::move(message)] { progress(message); });
    };
    auto run = [&]() -> result<json> {
      auto tree = updatable_tree(state->settings, state->executable);
      if (!tree) return tree.failure();
      auto found = find_update(state->settings);
      if (!found) return found.failure();
      if (!found.value()) return error{"no newer version is offered"};
      const release& offered = *found.value();
      install_hooks hooks;
      // Chunks are coalesced to about ten messages a second (each one is a script run in the page).
      std::uint64_t unsent = 0;
      auto last_sent = std::chrono::steady_clock::now();
      auto flush = [&] {
        if (unsent > 0) send({{"event", "Progress"}, {"data", {{"chunkLength", unsent}}}});
        unsent = 0;
        last_sent = std::chrono::steady_clock::now();
      };
      hooks.progress.started = [&](std::optional<std::uint64_t> length) {
        send({{"event", "Started"}, {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
      };
      hooks.progress.chunk = [&](std::uint64_t bytes) {
        unsent += bytes;
        if (std::chrono::steady_clock::now() - last_sent >= std::chrono::milliseconds(100)) flush();
      };
      hooks.progress.finished = [&] {
        flush();
        send({{"event", "Finished"}});
      };
      if (auto installed = install_update(state->settings, offered, tree.value(), hooks); !installed) {
        return installed.failure();
      }
      {
        std::lock_guard lock(state->mutex);
        auto current = tree.value().root() / current_link_name;
        state->restart = restart_target{current / executable_name, current};
      }
      std::printf("[deskapp] update %s installed in %s\n", offered.version.c_str(),
                  tree.value().root().c_str());
      std::fflush(stdout);
      return json{{"version", offered.version}};
    };
    auto answer = run();
    state->installing = false;
    state->post([done, answer = std::move(answer)] { done(answer); });
  }).detach();
}

void signed_update_service::on_window_ready() {
  // The running version has shown its window: it works, so older trees can go.
  auto tree = install_tree::locate(m_shared->executable, m_shared->settings.running_version);
  if (!tree || m_shared->installing || tree.value().current_version() != m_shared->settings.running_version) {
    return;
  }
  tree.value().prune_all_but_current();
}

std::optional<restart_target> signed_update_service::restart_from() const {
  std::lock_guard lock(m_shared->mutex);
  return m_shared->restart;
}

}  // namespace tapquarry::update
