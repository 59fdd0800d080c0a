#pragma once
// The commands the page may call through the bridge, and what each does.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "log.hpp"
#include "platform/services.hpp"
#include "platform/window.hpp"
#include "result.hpp"
#include "reward_tick_timer.hpp"
#include "secret_service.hpp"

namespace tapquarry {

struct command_context {
  log_sink log;
  std::function<platform::window*()> main_window;  // null when there is none
  std::function<void()> request_close;             // same path as the window's close button
  std::function<void(std::string_view)> show_tray_status;
  reward_tick_timer& timer;
  platform::link_opener& opener;
  platform::process_service& process;
  secret_service& secrets;
  std::string app_version;
};

std::string link_open_failure_line(std::string_view scheme, const error& failure);

// opener.open answers once it is known whether the address opened, which may be after a while.
void open_link(command_context& context, const nlohmann::json& args,
               std::function<void(result<nlohmann::json>)> done);

// Every other command answers at once.
result<nlohmann::json> run_host_command(command_context& context, std::string_view command,
                                        const nlohmann::json& args);

}  // namespace tapquarry
