#pragma once
// The host's update service: checks and installs run on a worker thread; answers and progress
// messages come back through the main loop.
#include <filesystem>
#include <functional>
#include <memory>

#include "../update_service.hpp"
#include "update_flow.hpp"

namespace tapquarry::update {

using main_thread_poster = std::function<void(std::function<void()>)>;

class signed_update_service final : public update_service {
 public:
  signed_update_service(update_settings settings, std::filesystem::path executable,
                        main_thread_poster post);

  void check(const nlohmann::json& args, update_reply done) override;
  void install(const nlohmann::json& args, update_progress progress, update_reply done) override;
  void on_window_ready() override;
  std::optional<restart_target> restart_from() const override;

 private:
  struct shared;
  std::shared_ptr<shared> m_shared;
};

}  // namespace tapquarry::update
