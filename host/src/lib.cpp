/*
 * Builds and runs the application: it claims the single-instance guard, opens the main window,
 * sets up the tray, then runs the platform's event loop. Desktop events come back through the on_*
 * handlers. Bridge calls are parsed, checked against the frame and the per-load token, then routed
 * to the update service, the link opener or run_host_command. Events reach the page through emit,
 * and reward ticks are posted to the main loop while m_alive still holds the app.
 */
#include "lib.hpp"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "bridge_message.hpp"
#include "caller_policy.hpp"
#include "embedded.hpp"
#include "host_commands.hpp"
#include "link_policy.hpp"

namespace tapquarry {

namespace {

// Only the first occurrence is replaced; text without the placeholder comes back unchanged.
std::string replace_once(std::string text, std::string_view placeholder, std::string_view value) {
  if (auto at = text.find(placeholder); at != std::string::npos) {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

}  // namespace

std::vector<platform::menu_entry> tray_menu_entries() {
  // The status entry is disabled and serves only as a label, whose text is replaced through the id
  // "status"; the separator needs no id.
  return {
      {.id = "show", .text = "Show Tapquarry", .enabled = true},
      {.id = "status", .text = "⛏ Mining: Idle", .enabled = false},
      {.id = "", .text = "", .enabled = true, .separator = true},
      {.id = "quit", .text = "Quit", .enabled = true},
  };
}

std::vector<platform::page_script> page_scripts() {
  // The relay runs in its own bridge_world, while the bridge and link scripts name no world.
  return {
      {.source = std::string(embedded::bridge_relay_script), .world = std::string(bridge_world)},
      {.source = std::string(embedded::bridge_script), .world = {}},
      {.source = link_interception_script(), .world = {}},
  };
}

std::string link_interception_script() {
  // The link rules are spliced into the interception script in place of @LINK_RULES@, so the page
  // receives them as one script.
  return replace_once(std::string(embedded::link_interception_script), "@LINK_RULES@",
                      embedded::link_rules_script);
}

app::app(platform::platform& platform, app_config config, secret_service& secrets,
         update_service& updates)
    : m_platform(platform),
      m_config(std::move(config)),
      m_secrets(secrets),
      m_updates(updates),
      m_bridge_token(make_bridge_token()),
      m_alive(std::make_shared<app*>(this)) {
  // The timer callback captures only a weak copy of m_alive and the poster, never this, so a tick
  // that arrives after the app is gone does nothing.
  std::weak_ptr<app*> alive = m_alive;
  auto post = m_platform.loop().poster();
  auto hooks = default_reward_tick_hooks(m_config.log, [alive, post] {
    // Runs on the timer thread; the app is only looked at on the main thread.
    post([alive] {
      if (auto self = alive.lock()) {
        (*self)->emit(reward_tick_event);
      }
    });
  });
  // Test-supplied sleep and spawn functions replace the defaults only when they are set.
  if (m_config.timer_sleep) hooks.sleep = m_config.timer_sleep;
  if (m_config.timer_spawn) hooks.spawn = m_config.timer_spawn;
  m_timer = std::make_unique<reward_tick_timer>(std::move(hooks));
}

// Emptying m_alive first means that any tick already posted to the loop finds the app gone when it
// runs.
app::~app() { m_alive.reset(); }

platform::window_settings app::main_window_settings() const {
  platform::window_settings settings;
  settings.label = std::string(main_window_label);
  settings.title = std::string(window_title);
  settings.width = 420;
  settings.height = 780;
  settings.min_width = 360;
  settings.min_height = 640;
  settings.centred = true;
  settings.resizable = true;
  settings.visible = true;
  settings.focused = true;
  settings.decorations = true;
  settings.start_uri = std::string(start_page_uri);
  settings.app_identifier = m_config.app_identifier;
  settings.private_scheme = std::string(private_scheme);
  settings.serve = m_config.serve;
  settings.icon_png = m_config.window_icon;
  settings.page_origin = std::string(private_origin_prefix);
  settings.page_scripts = page_scripts();
  settings.bridge_world = std::string(bridge_world);
  settings.developer_extras = true;
  return settings;
}

// The message is prefixed with startup_failure_message, and the 1 returned here becomes run's exit
// code.
int app::fail(const error& failure) {
  std::string text = std::string(startup_failure_message) + ": " + failure.message;
  if (m_config.report_failure) {
    m_config.report_failure(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
  return 1;
}

int app::run() {
  // 1. Built-in services, the single-instance guard first. The update service, process service
  //    and link opener are the platform's and need no registration of their own.
  auto guard = m_platform.claim_single_instance(
      m_config.app_identifier,
      [this](const platform::second_launch& launch) { on_second_launch(launch); });
  if (!guard) {
    return fail(guard.failure());
  }
  // A second copy logs the fact and exits with 0; its launch is meant to reach the first copy's
  // on_second_launch instead.
  if (guard.value()->role() == platform::instance_role::secondary) {
    // Said aloud: otherwise a launch that found another copy (say, one started from the build tree)
    // looks like one that silently failed.
    m_config.log(second_launch_log_line);
    return 0;
  }
  m_guard = std::move(guard.value());

  // 2 and 3. The main window with its close and command handlers, then the set-up step.
  platform::window_hooks hooks;
  hooks.on_close_requested = [this] { on_close_requested(); };
  hooks.on_bridge_call = [this](std::string_view message, platform::bridge_reply reply) {
    on_bridge_call(message, reply);
  };
  hooks.on_page_loaded = [this](std::string_view uri) { on_page_loaded(uri); };
  hooks.on_navigation = [this](navigation_kind kind, std::string_view uri) {
    return on_navigation(kind, uri);
  };
  auto window = m_platform.create_window(main_window_settings(), std::move(hooks));
  if (!window) {
    return fail(window.failure());
  }
  // The window must be stored before the set-up step, because that step finds it by label to run
  // its script.
  m_windows.push_back(std::move(window.value()));

  if (auto setup = run_setup_step(); !setup) {
    return fail(setup.failure());
  }
  return m_platform.loop().run();
}

result<void> app::run_setup_step() {
  if (auto* window = find_window(main_window_label)) {
    // Service workers are removed in the main window before the tray exists; if there is no main
    // window, this step is skipped.
    window->view().evaluate_script(embedded::remove_service_workers_script);
  }
  platform::tray_settings tray;
  tray.identifier = m_config.app_identifier;
  tray.icon_path = m_config.tray_icon_path;
  tray.fallback_icon = m_config.window_icon;
  tray.tooltip = std::string(window_title);
  tray.menu = tray_menu_entries();
  tray.on_menu = [this](std::string_view id) { on_tray_menu(id); };
  tray.on_double_click = [this] { on_tray_double_click(); };
  auto created = m_platform.create_tray(std::move(tray));
  if (!created) {
    return created.failure();
  }
  m_tray = std::move(created.value());
  return {};
}

// A linear search by label that gives nullptr when no window matches, which each use in this file
// checks.
platform::window* app::find_window(std::string_view label) {
  for (auto& window : m_windows) {
    if (window->label() == label) {
      return window.get();
    }
  }
  return nullptr;
}

void app::on_close_requested() {
  // Without a tray host a hidden window could only come back through a second launch: the
  // taskbar keeps a minimised one within reach.
  bool tray_shown = !m_tray || m_tray->has_host();
  m_config.log(tray_shown ? close_log_line : close_without_tray_log_line);
  if (auto* window = find_window(main_window_label)) {
    if (tray_shown) {
      window->hide();
    } else {
      window->minimize();
    }
  }
  // The event is emitted after hiding or minimising; with no main window, emit drops it.
  emit(window_hidden_event);
}

void app::on_second_launch(const platform::second_launch&) {
  if (auto* window = find_window(main_window_label)) {
    window->show();
    window->focus();
    // Unminimising covers a window that close left minimised because the tray had no host.
    window->unminimize();
  }
}

void app::on_tray_menu(std::string_view entry_id) {
  // Only show and quit act; other ids, such as the disabled status entry, are ignored.
  if (entry_id == "show") {
    on_tray_double_click();
  } else if (entry_id == "quit") {
    m_config.log(tray_quit_log_line);
    m_platform.process().exit(0);
  }
}

void app::on_tray_double_click() {
  if (auto* window = find_window(main_window_label)) {
    window->show();
    window->focus();
  }
}

void app::emit(std::string_view event) { emit(event, nlohmann::json::object()); }

void app::emit(std::string_view event, const nlohmann::json& payload) {
  auto* window = find_window(main_window_label);
  if (!window) {
    return;
  }
  auto name = nlohmann::json(std::string(event)).dump();
  window->view().evaluate_script("window.__TAPQUARRY_HOST_EMIT__ && window.__TAPQUARRY_HOST_EMIT__(" +
                                 name + ", " + payload.dump() + ");");
}

// Update requests answer later, from the update service, on the main thread.
void app::run_update_command(std::string_view command, const nlohmann::json& args,
                             const platform::bridge_reply& reply) {
  // Both commands answer through done, which wraps the update service's result in the same reply
  // texts as other commands.
  auto done = [reply](result<nlohmann::json> answer) {
    reply(answer ? bridge_reply_ok(answer.value()) : bridge_reply_error(answer.failure().message));
  };
  if (command == "updater.check") {
    m_updates.check(args, done);
    return;
  }
  // Any command other than updater.check is treated as install, and on_bridge_call sends only
  // these two. Progress messages go through a weak copy of m_alive, so they stop once the app is
  // destroyed.
  std::weak_ptr<app*> alive = m_alive;
  auto progress = [alive](const nlohmann::json& message) {
    if (auto self = alive.lock()) (*self)->emit(update_progress_event, message);
  };
  m_updates.install(args, progress, done);
}

void app::on_page_loaded(std::string_view uri) {
  // Each document gets its own token: one that a page ever saw is useless after the next load.
  m_bridge_token = make_bridge_token();
  auto* window = find_window(main_window_label);
  if (!window) return;
  if (!is_private_origin(uri)) {
    // Only documents without a response (about:blank) get past the navigation checks.
    m_config.log("[deskapp] main window left the app (scheme \"" + printable(uri_scheme(uri)) +
                 "\"); loading the app again");
    window->view().load_uri(start_page_uri);
    return;
  }
  // The token is passed only into the relay's bridge_world, JSON-encoded as a quoted string, and
  // never to a document outside the private origin.
  window->view().evaluate_script_in_world(
      bridge_world, "__TAPQUARRY_BRIDGE_TOKEN__(" + nlohmann::json(m_bridge_token).dump() + ");");
}

navigation_verdict app::on_navigation(navigation_kind kind, std::string_view uri) {
  auto verdict = decide_navigation(kind, uri);
  // An open_in_browser verdict is always logged, but the address goes to the opener only if
  // is_openable_uri accepts it; opener failures are logged without the address.
  if (verdict == navigation_verdict::open_in_browser) {
    m_config.log("[deskapp] navigation to a web address handed to the link opener");
    if (is_openable_uri(uri)) {
      auto scheme = uri_scheme(uri);
      m_platform.opener().open_watched(uri, [log = m_config.log, scheme](result<void> opened) {
        if (!opened) log(link_open_failure_line(scheme, opened.failure()));
      });
    }
  } else if (verdict == navigation_verdict::refuse && kind != navigation_kind::new_window) {
    m_config.log("[deskapp] navigation refused: address with scheme \"" + printable(uri_scheme(uri)) +
                 "\"");
  }
  return verdict;
}

void app::on_bridge_call(std::string_view message, const platform::bridge_reply& reply) {
  // The steps run in order: parse, check the caller, then route. A parse failure is logged and
  // answered before any command runs.
  auto parsed = parse_bridge_message(message);
  if (!parsed) {
    m_config.log("[deskapp] bridge call refused: " + parsed.failure().message);
    reply(bridge_reply_error(parsed.failure().message));
    return;
  }
  const auto& call = parsed.value();
  auto verdict = check_caller(call.frame, call.token, m_bridge_token);
  // The log names which check failed, while the page only gets a generic refusal.
  if (verdict != caller_verdict::trusted) {
    m_config.log("[deskapp] bridge call \"" + printable(call.command) + "\" refused: " +
                 (verdict == caller_verdict::foreign_frame ? "not from the app's own top frame"
                                                           : "wrong bridge token"));
    reply(bridge_reply_error("not allowed from this page"));
    return;
  }
  // Update commands bypass command_context and answer later from the update service.
  if (call.command == "updater.check" || call.command == "updater.install") {
    run_update_command(call.command, call.args, reply);
    return;
  }
  // The context is rebuilt for each call and lives only in this stack frame, and its lambdas
  // capture this.
  command_context context{
      .log = m_config.log,
      .main_window = [this] { return find_window(main_window_label); },
      .request_close = [this] { on_close_requested(); },
      // A hidden window's user reads the state here, so the entry follows what the page sent.
      .show_tray_status = [this](std::string_view status) {
        if (m_tray) m_tray->set_entry_text("status", status);
      },
      .timer = *m_timer,
      .opener = m_platform.opener(),
      .process = m_platform.process(),
      .secrets = m_secrets,
      .app_version = m_config.version,
  };
  if (call.command == "opener.open") {
    open_link(context, call.args, [reply](result<nlohmann::json> answer) {
      reply(answer ? bridge_reply_ok(answer.value()) : bridge_reply_error(answer.failure().message));
    });
    return;
  }
  auto answer = run_host_command(context, call.command, call.args);
  // The update service hears of window_ready only after the command has succeeded.
  if (answer && call.command == "window_ready") {
    m_updates.on_window_ready();
  }
  reply(answer ? bridge_reply_ok(answer.value()) : bridge_reply_error(answer.failure().message));
}

}  // namespace tapquarry
