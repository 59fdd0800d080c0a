#pragma once
// The host's update service: checks and installs run on worker threads; answers and progress
// messages come back through the main loop. Destroying the service stops its downloads and waits
// for its workers, so none outlives the host.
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
  ~signed_update_service() override;
  signed_update_service(const signed_update_service&) = delete;
  signed_update_service& operator=(const signed_update_service&) = delete;

  void check(const nlohmann::json& args, update_reply done) override;
  void install(const nlohmann::json& args, update_progress progress, update_reply done) override;
  void on_window_ready() override;
  // The installed version to start; a pending one is marked as started on the way.
  std::optional<restart_target> restart_from() const override;

 private:
  struct shared;
  std::shared_ptr<shared> m_shared;
};

}  // namespace tapquarry::update
