/*
 * Stands in for the web view by reading stdin. The constructor posts a page-load task to the loop
 * and starts a detached thread that posts each input line as a bridge call, then posts the
 * input-end callback. Each posted task holds only a weak pointer to a shared cell that points at
 * the view, so a task that runs after the view is gone does nothing. Scripts the host evaluates
 * are scanned for an emitted event name or for the bridge token, and that token goes into every
 * relayed call.
 */
#include "console_view.hpp"

#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "caller_policy.hpp"
#include "log.hpp"

namespace tapquarry::platform::win32::testing {

namespace {

// The text between `before` and the next `after` in `text`, or empty.
std::string between(std::string_view text, std::string_view before, std::string_view after) {
  // If `before` is missing, or no `after` follows it, the result is empty. So an event or token
  // that is really empty cannot be told apart from one that is absent.
  const auto start = text.find(before);
  if (start == std::string_view::npos) return {};
  const auto from = start + before.size();
  const auto end = text.find(after, from);
  return end == std::string_view::npos ? std::string() : std::string(text.substr(from, end - from));
}

class console_view final : public embedded_view {
 public:
  console_view(const window_hooks& hooks, post_function post, std::function<void()> on_input_end)
      : m_hooks(hooks), m_post(std::move(post)), m_alive(std::make_shared<console_view*>(this)) {
    // m_alive is the only strong owner of the cell. The weak copies let tasks check whether the
    // view still exists without keeping it alive.
    std::weak_ptr<console_view*> alive = m_alive;
    // The page "loads" once the loop runs, as a real one would.
    m_post([alive] {
      if (auto self = alive.lock()) (*self)->page_loaded();
    });
    // The reader captures the poster by value and never the view, because it can outlive the view.
    // It ends only when std::getline fails at the end of input.
    std::thread([alive, post = m_post, on_input_end = std::move(on_input_end)] {
      std::string line;
      while (std::getline(std::cin, line)) {
        post([alive, line] {
          if (auto self = alive.lock()) (*self)->call(line);
        });
      }
      post([alive, on_input_end] {
        if (alive.lock() && on_input_end) on_input_end();
      });
    }).detach();
  }
  // Resetting first makes every pending or later task's lock fail before the members go away.
  ~console_view() override { m_alive.reset(); }

  void set_bounds(const RECT&) override {}
  void evaluate_script(std::string_view script) override {
    if (auto event = between(script, "__TAPQUARRY_HOST_EMIT__(\"", "\""); !event.empty()) {
      log_to_stdout("[test-view] event " + event);
    }
  }
  void evaluate_script_in_world(std::string_view, std::string_view script) override {
    // Until a token arrives through this world-scoped script, calls carry an empty token.
    if (auto token = between(script, "__TAPQUARRY_BRIDGE_TOKEN__(\"", "\""); !token.empty()) m_token = token;
  }
  void open_devtools() override { log_to_stdout("[test-view] devtools"); }
  void load_uri(std::string_view uri) override { log_to_stdout("[test-view] load " + std::string(uri)); }

 private:
  void page_loaded() {
    if (m_hooks.on_page_loaded) m_hooks.on_page_loaded(start_page_uri);
    log_to_stdout("[test-view] ready");
  }

  void call(const std::string& line) {
    // Parses without exceptions. A line that is not a JSON object with "command" is dropped with
    // no output. Missing args become an empty object, and the frame always claims to be the top
    // frame at the start page.
    auto request = nlohmann::json::parse(line, nullptr, false);
    if (!request.is_object() || !request.contains("command")) return;
    const std::string command = request.value("command", "");
    nlohmann::json message{{"token", m_token},
                           {"command", command},
                           {"args", request.value("args", nlohmann::json::object())},
                           {"frame", {{"top", true}, {"url", std::string(start_page_uri)}}}};
    if (m_hooks.on_bridge_call) {
      m_hooks.on_bridge_call(message.dump(), [command](std::string reply) {
        log_to_stdout("[test-view] reply " + command + " " + reply);
      });
    }
  }

  const window_hooks& m_hooks;
  post_function m_post;
  std::string m_token;
  std::shared_ptr<console_view*> m_alive;
};

}  // namespace

view_factory console_view_factory(std::function<post_function()> poster, std::function<void()> on_input_end) {
  return [poster, on_input_end](HWND, const window_settings&,
                                const window_hooks& hooks) -> result<std::unique_ptr<embedded_view>> {
    return std::unique_ptr<embedded_view>(std::make_unique<console_view>(hooks, poster(), on_input_end));
  };
}

}  // namespace tapquarry::platform::win32::testing
