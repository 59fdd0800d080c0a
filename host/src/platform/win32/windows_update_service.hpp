#pragma once
// The update service on Windows: finds a newer release, downloads its installer into a private
// folder, verifies it as Linux does (key, trusted comment, version and file, no downgrade), starts
// it in silent update mode and ends the app, which the installer waits for before it installs and
// starts the new version. Work runs on worker threads; answers come back through the main loop.
#include <functional>
#include <memory>

#include "../../update_service.hpp"
#include "update/update_settings.hpp"

namespace tapquarry::platform::win32 {

using main_thread_poster = std::function<void(std::function<void()>)>;

class windows_update_service final : public update_service {
 public:
  // `end_app` runs on the main thread once an installer has started.
  windows_update_service(update::update_settings settings, main_thread_poster post, std::function<void()> end_app);
  ~windows_update_service() override;
  windows_update_service(const windows_update_service&) = delete;
  windows_update_service& operator=(const windows_update_service&) = delete;

  void check(const nlohmann::json& args, update_reply done) override;
  void install(const nlohmann::json& args, update_progress progress, update_reply done) override;
  void on_window_ready() override;
  // An installer runs: it starts the new version itself, so a restart must not.
  bool installer_started() const;

 private:
  struct shared;
  std::shared_ptr<shared> m_shared;
};

// The version the installer registered for this user ("" when none is installed).
std::string installed_version();

}  // namespace tapquarry::platform::win32
