#pragma once
// The update service's place in the host. Requests answer later (a download takes a while), on the
// main thread; builds without the signed-update implementation answer that updates are unavailable.
#include <filesystem>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "result.hpp"

namespace tapquarry {

using update_reply = std::function<void(result<nlohmann::json>)>;
using update_progress = std::function<void(const nlohmann::json& message)>;

// Where a restart after an installed update starts from.
struct restart_target {
  std::filesystem::path executable;
  std::filesystem::path directory;
};

class update_service {
 public:
  virtual ~update_service() = default;
  virtual void check(const nlohmann::json& args, update_reply done) = 0;
  virtual void install(const nlohmann::json& args, update_progress progress, update_reply done) = 0;
  // The page has shown its window: a freshly installed version has started.
  virtual void on_window_ready() {}
  // Set once an update is installed; a restart then starts the new version.
  virtual std::optional<restart_target> restart_from() const { return std::nullopt; }
};

inline constexpr const char* updates_unavailable_message = "updates not available in this build";

class unavailable_update_service final : public update_service {
 public:
  void check(const nlohmann::json&, update_reply done) override {
    done(error{updates_unavailable_message});
  }
  void install(const nlohmann::json&, update_progress, update_reply done) override {
    done(error{updates_unavailable_message});
  }
};

}  // namespace tapquarry
