/*
 * Carries out the page's host commands against the services gathered in a command_context.
 * run_host_command picks a handler by exact command name and answers at once. open_link answers
 * through a callback once the platform opener reports. Bad arguments come back as error results
 * with a message for the page.
 */
#include "host_commands.hpp"

#include <climits>

#include "link_policy.hpp"

namespace tapquarry {

namespace {

using json = nlohmann::json;

// A missing argument and a non-string one give the same error, which names the argument, e.g.
// argument "url" must be text.
result<std::string> text_argument(const json& args, const char* name) {
  auto found = args.find(name);
  if (found == args.end() || !found->is_string()) {
    return error{std::string("argument \"") + name + "\" must be text"};
  }
  return found->get<std::string>();
}

// This succeeds with null even when there is no main window to show.
result<json> window_ready(command_context& context) {
  context.log("[deskapp] window_ready called");
  if (auto* window = context.main_window()) {
    window->show();
    window->focus();
  }
  return json(nullptr);
}

result<json> open_devtools(command_context& context) {
  if (auto* window = context.main_window()) {
    window->view().open_devtools();
  }
  return json(nullptr);
}

result<json> start_reward_poll(command_context& context) {
  if (auto started = context.timer.start(); !started) {
    return error{"reward poll could not start"};
  }
  return json(nullptr);
}

result<json> update_tray_status(command_context& context, const json& args) {
  auto status = text_argument(args, "status");
  if (!status) {
    return status.failure();
  }
  // printable is applied before the status reaches the log, and the tray changes only when a
  // handler was supplied.
  context.log("[deskapp] tray status: " + printable(status.value()));
  if (context.show_tray_status) context.show_tray_status(status.value());
  return json(nullptr);
}

result<json> process_exit(command_context& context, const json& args) {
  int code = 0;
  // A missing code exits with 0. A non-integer, or a value outside int such as 3000000000, is
  // refused before exit is called.
  if (auto found = args.find("code"); found != args.end()) {
    if (!found->is_number_integer() || found->get<long long>() < INT_MIN ||
        found->get<long long>() > INT_MAX) {
      return error{"argument \"code\" must be an integer"};
    }
    code = found->get<int>();
  }
  context.process.exit(code);
  return json(nullptr);
}

result<json> process_restart(command_context& context) {
  auto restarted = context.process.restart();
  if (!restarted) {
    return error{"restart failed: " + restarted.failure().message};
  }
  return json(nullptr);
}

}  // namespace

std::string link_open_failure_line(std::string_view scheme, const error& failure) {
  return "[deskapp] link opener could not open an address with scheme \"" + std::string(scheme) +
         "\": " + printable(failure.message);
}

// The early returns call done at once; otherwise done is left to the opener's callback.
void open_link(command_context& context, const json& args, std::function<void(result<json>)> done) {
  auto url = text_argument(args, "url");
  if (!url) {
    done(url.failure());
    return;
  }
  // The scheme is taken before the check so that a refusal can be logged by its scheme alone.
  auto scheme = uri_scheme(url.value());
  if (!is_openable_uri(url.value())) {
    context.log("[deskapp] link opener refused an address with scheme \"" + scheme + "\"");
    done(error{"address not allowed"});
    return;
  }
  // The address itself stays out of the log: deep links carry the user's wallet and keys.
  context.opener.open_watched(url.value(), [log = context.log, scheme, done](result<void> opened) {
    if (!opened) {
      log(link_open_failure_line(scheme, opened.failure()));
      done(error{"could not open address: " + opened.failure().message});
      return;
    }
    done(json(nullptr));
  });
}

namespace {

// The texts are secrets: they never reach a log line or an error message.
result<json> secret_call(command_context& context, const json& args, bool protect) {
  auto text = text_argument(args, "text");
  if (!text) {
    return text.failure();
  }
  auto answer = protect ? context.secrets.protect(text.value())
                        : context.secrets.unprotect(text.value());
  if (!answer) {
    return answer.failure();
  }
  // On success the page gets the protected or unprotected text as a JSON string; failures pass
  // through with the service's own message.
  return json(answer.value());
}

}  // namespace

// Names are matched exactly and in order. opener.open and the updater commands are not in this
// list and would fall through to unknown command.
result<json> run_host_command(command_context& context, std::string_view command,
                              const json& args) {
  if (command == "window_ready") return window_ready(context);
  if (command == "open_devtools") return open_devtools(context);
  if (command == "get_app_version") return json(context.app_version);
  if (command == "start_reward_poll") return start_reward_poll(context);
  if (command == "stop_reward_poll") {
    context.timer.stop();
    return json(nullptr);
  }
  if (command == "update_tray_status") return update_tray_status(context, args);
  if (command == "window.close") {
    context.request_close();
    return json(nullptr);
  }
  if (command == "process.exit") return process_exit(context, args);
  if (command == "process.restart") return process_restart(context);
  if (command == "secret.protect") return secret_call(context, args, true);
  if (command == "secret.unprotect") return secret_call(context, args, false);
  return error{"unknown command: " + std::string(command)};
}

}  // namespace tapquarry
