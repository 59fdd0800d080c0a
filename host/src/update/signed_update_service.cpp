/*
 * Runs update_flow for the host. Checks and installs each run on a worker thread, and their
 * answers and progress go back through the main-thread poster. One shared state, held by
 * shared_ptr in the service and in every job, carries the settings, the installing flag, the
 * restart target and the workers. on_window_ready promotes the running version and prunes others.
 * restart_from gives the host the version an install left behind.
 */
#include "signed_update_service.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "download_dir.hpp"
#include "progress_messages.hpp"
#include "update_workers.hpp"

namespace tapquarry::update {

namespace {

using json = nlohmann::json;

// This copy can update itself: it runs from an install tree and trusts a key.
result<install_tree> updatable_tree(const update_settings& settings, const std::filesystem::path& executable) {
  // Only whether the key parses matters here; install_update parses it again to use it.
  if (!parse_public_key_setting(settings.public_key)) return error{"no update key is configured in this build"};
  return install_tree::locate(executable, settings.running_version);
}

}  // namespace

// Job lambdas hold their own shared_ptr to this state, so it stays alive while any of them exists.
// The service's destructor still joins every worker first.
struct signed_update_service::shared {
  update_settings settings;
  std::filesystem::path executable;
  main_thread_poster post;
  std::atomic<bool> installing{false};
  bool first_window = true;  // main thread only
  mutable std::mutex mutex;
  std::optional<restart_target> restart;  // guarded by mutex
  std::string restart_version;            // guarded by mutex
  update_workers workers;

  // Jobs use this as their cancel test, so stop_and_join in the destructor makes running fetches
  // end early.
  bool cancelled() const { return workers.stopping(); }
};

signed_update_service::signed_update_service(update_settings settings, std::filesystem::path executable,
                                             main_thread_poster post)
    : m_shared(std::make_shared<shared>()) {
  m_shared->settings = std::move(settings);
  m_shared->executable = std::move(executable);
  m_shared->post = std::move(post);
}

signed_update_service::~signed_update_service() { m_shared->workers.stop_and_join(); }

void signed_update_service::check(const json&, update_reply done) {
  m_shared->workers.start([state = m_shared, done = std::move(done)] {
    // Null means no update is offered. A failure or a found release replaces it.
    result<json> answer = json(nullptr);
    if (auto tree = updatable_tree(state->settings, state->executable); !tree) {
      answer = tree.failure();
    } else if (auto found = find_update(state->settings, newest_version(state->settings, tree.value()),
                                        [&] { return state->cancelled(); });
               !found) {
      answer = found.failure();
    } else if (found.value()) {
      answer = update_description(*found.value(), state->settings.running_version);
    }
    // `done` is handed to the main-thread poster rather than called from the worker thread.
    state->post([done, answer = std::move(answer)] { done(answer); });
  });
}

void signed_update_service::install(const json&, update_progress progress, update_reply done) {
  // exchange sets the flag and returns its old value. A second install started while one is
  // running is therefore refused at once, on the caller's thread.
  if (m_shared->installing.exchange(true)) {
    done(error{"an update is already being installed"});
    return;
  }
  m_shared->workers.start([state = m_shared, progress = std::move(progress), done = std::move(done)] {
    // Each progress message is posted on its own, so the page's progress callback also runs
    // through the main loop.
    auto send = [&](json message) {
      state->post([progress, message = std::move(message)] { progress(message); });
    };
    auto run = [&]() -> result<json> {
      auto tree = updatable_tree(state->settings, state->executable);
      if (!tree) return tree.failure();
      auto newest = newest_version(state->settings, tree.value());
      auto found = find_update(state->settings, newest, [&] { return state->cancelled(); });
      if (!found) return found.failure();
      if (!found.value()) return error{"no newer version is offered"};
      const release& offered = *found.value();
      // find_update only offers versions newer than the running one. So being equal to newest
      // means the release is installed but not yet restarted into, and install_update then does
      // nothing.
      const bool installed_already = offered.version == newest;
      install_hooks hooks;
      hooks.cancelled = [&] { return state->cancelled(); };
      hooks.progress = progress_messages(send);
      if (auto installed = install_update(state->settings, offered, tree.value(), hooks); !installed) {
        return installed.failure();
      }
      {
        // The restart target is written under the mutex because restart_from reads it under the
        // same lock.
        std::lock_guard lock(state->mutex);
        auto folder = tree.value().version_dir(offered.version);
        state->restart = restart_target{folder / executable_name, folder};
        state->restart_version = offered.version;
      }
      if (installed_already) {
        std::printf("[deskapp] update %s is installed already; a restart starts it\n", offered.version.c_str());
      } else {
        std::printf("[deskapp] update %s installed in %s\n", offered.version.c_str(), tree.value().root().c_str());
      }
      std::fflush(stdout);
      return json{{"version", offered.version}, {"installedAlready", installed_already}};
    };
    auto answer = run();
    // The flag is cleared before the answer is posted, so a new install can be accepted as soon as
    // this one has finished.
    state->installing = false;
    state->post([done, answer = std::move(answer)] { done(answer); });
  });
}

void signed_update_service::on_window_ready() {
  auto tree = install_tree::locate(m_shared->executable, m_shared->settings.running_version);
  // Nothing is done when the executable is outside an install tree, or while an install is
  // running.
  if (!tree || m_shared->installing) return;
  // Only the running instance gets here, so no other host of this user is downloading.
  if (m_shared->first_window) remove_stale_download_dirs();
  // first_window limits the cleanup of stale download folders to the first window this process
  // shows.
  m_shared->first_window = false;
  // The running version has shown its window: it works, so it becomes current and older trees go.
  const auto& running = m_shared->settings.running_version;
  if (auto promoted = tree.value().promote(running); !promoted) {
    std::printf("[deskapp] update: %s\n", promoted.failure().message.c_str());
    std::fflush(stdout);
    return;
  }
  // Pruning happens only when the promotion left the running version as the current one.
  if (tree.value().current_version() == running) tree.value().prune_unused();
}

std::optional<restart_target> signed_update_service::restart_from() const {
  std::lock_guard lock(m_shared->mutex);
  if (m_shared->restart) {
    install_tree tree(m_shared->restart->directory.parent_path());
    // A pending version that matches the recorded restart version is marked as started before its
    // target is returned.
    if (tree.pending_version() == m_shared->restart_version) tree.mark_pending_started();
  }
  return m_shared->restart;
}

}  // namespace tapquarry::update
