#pragma once
// The host's view of the desktop: one backend per operating system implements these.
#include <memory>
#include <string>

#include "../result.hpp"
#include "instance_guard.hpp"
#include "main_loop.hpp"
#include "services.hpp"
#include "tray.hpp"
#include "window.hpp"

namespace tapquarry::platform {

class platform {
 public:
  virtual ~platform() = default;

  // Hands over to a running instance (role secondary) or becomes the one (role primary).
  virtual result<std::unique_ptr<instance_guard>> claim_single_instance(
      const std::string& app_identifier, second_launch_handler on_second_launch) = 0;
  virtual result<std::unique_ptr<window>> create_window(const window_settings& settings,
                                                        window_hooks hooks) = 0;
  virtual result<std::unique_ptr<tray>> create_tray(tray_settings settings) = 0;

  virtual main_loop& loop() = 0;
  virtual link_opener& opener() = 0;
  virtual process_service& process() = 0;
};

}  // namespace tapquarry::platform
