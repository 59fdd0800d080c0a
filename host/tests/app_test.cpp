/*
 * Drives `app` through a fake platform and checks the events, log lines and bridge replies it
 * produces. `app_fixture` builds one host per test from fake secrets, the unavailable update
 * service, a log capture, a failure list and a `step_sleeper` that holds the reward poll thread's
 * waits until the test releases them. `call` wraps a command the way the page's relay would, with
 * token and frame facts, and parses the reply. The tests cover start-up order, window and tray
 * stimuli, a table of commands, the bridge's frame and token checks, navigation verdicts and the
 * reward poll thread posting its work to the main loop.
 */
#include "lib.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fakes.hpp"
#include "wait_until.hpp"

namespace tapquarry {
namespace {

using nlohmann::json;
using testing::fake_platform;
using testing::log_capture;
using testing::step_sleeper;
using testing::wait_until;

// Protecting adds the "sealed:" prefix and unprotecting strips it, so "5eed" and "sealed:5eed" map
// to each other in the command table.
class fake_secrets final : public secret_service {
 public:
  result<std::string> protect(std::string_view text) override {
    return "sealed:" + std::string(text);
  }
  result<std::string> unprotect(std::string_view text) override {
    // `substr` on text shorter than 7 characters returns it whole, so "junk" fails the comparison
    // instead of throwing.
    if (text.substr(0, 7) != "sealed:") return error{"cannot unprotect"};
    return std::string(text.substr(7));
  }
};

// The tests check only the size of these bytes, in the tray's fallback icon.
const unsigned char icon_bytes[] = {0x89, 'P', 'N', 'G'};

struct app_fixture {
  fake_platform platform;
  std::shared_ptr<log_capture> logs = std::make_shared<log_capture>();
  // The timer lambda holds its own copy of this pointer, so the poll thread keeps the sleeper
  // alive even while the fixture is torn down.
  std::shared_ptr<step_sleeper> sleeper = std::make_shared<step_sleeper>();
  std::vector<std::string> failures;
  fake_secrets secrets;
  unavailable_update_service updates;
  std::unique_ptr<app> host;

  app_fixture() {
    app_config config;
    config.version = "1.6.32";
    config.app_identifier = "io.tapquarry.test";
    config.window_icon = icon_bytes;
    config.log = logs->sink();
    // Each start-up failure adds one entry, and `tray_failure_fails_start_up` expects exactly one.
    config.report_failure = [this](std::string_view text) { failures.emplace_back(text); };
    config.timer_sleep = [s = sleeper](std::chrono::milliseconds d) { s->sleep(d); };
    host = std::make_unique<app>(platform, std::move(config), secrets, updates);
  }
  // The timer is stopped before sleepers are released, so a woken poll thread finds the stop and
  // ends. The wait then holds the fixture until the log shows as many thread stops as starts, so
  // no thread outlives the members it uses.
  ~app_fixture() {
    host->timer().stop();
    sleeper->release_all();
    wait_until([&] {
      return logs->count("[deskapp] reward poll thread started") ==
             logs->count("[deskapp] reward poll thread stopped");
    });
  }

  // Sends a bridge call as the main window's page would and returns the parsed reply.
  json call(const std::string& command, json args = json::object(),
            json frame = app_top_frame, std::string token = {}) {
    // An empty `token` means the token of the current page load. The bridge tests pass a guessed
    // or stale one instead.
    json message{{"token", token.empty() ? host->bridge_token() : token},
                 {"command", command},
                 {"args", std::move(args)}};
    // A null `frame` leaves the key out altogether, which is the "no frame facts" case.
    if (!frame.is_null()) message["frame"] = std::move(frame);
    json reply;
    // The reply is read right after this call, so these tests rely on commands that answer before
    // `on_bridge_call` returns.
    host->on_bridge_call(message.dump(), [&](std::string text) { reply = json::parse(text); });
    return reply;
  }
  inline static const json app_top_frame = {{"top", true}, {"url", "tapquarry://app/index.html"}};
  // `mark` is an event count taken before the action, so only the events the action caused are
  // compared.
  std::vector<std::string> events_since(std::size_t mark) const {
    return {platform.events.entries.begin() + static_cast<long>(mark), platform.events.entries.end()};
  }
};

// Start-up order must be: instance guard, window, set-up script, tray, then the loop.
TEST(app_startup, registers_the_guard_then_creates_the_window_then_runs_the_set_up_step) {
  app_fixture f;
  EXPECT_EQ(f.host->run(), 0);
  EXPECT_EQ(f.platform.events.entries,
            (std::vector<std::string>{"guard io.tapquarry.test", "window main", "script", "tray", "run"}));
  EXPECT_NE(f.platform.window->scripts.at(0).find("getRegistrations"), std::string::npos);
  EXPECT_TRUE(f.failures.empty());

  const auto& window = f.platform.window->settings;
  EXPECT_EQ(window.title, "Tapquarry — Brenvale");
  EXPECT_EQ(std::make_pair(window.width, window.height), std::make_pair(420, 780));
  EXPECT_EQ(std::make_pair(window.min_width, window.min_height), std::make_pair(360, 640));
  EXPECT_TRUE(window.centred && window.visible && window.focused && window.resizable && window.decorations);
  EXPECT_EQ(window.start_uri, "tapquarry://app/");
  EXPECT_EQ(window.private_scheme, "tapquarry");
  EXPECT_EQ(window.app_identifier, "io.tapquarry.test");
  // The scripts go only into documents of the private origin, the relay into its own world,
  // and none of them carries the token.
  EXPECT_EQ(window.page_origin, "tapquarry://app/");
  EXPECT_EQ(window.bridge_world, "tapquarry-bridge");
  // Three scripts: the relay in its own world, followed by two in the page's world.
  ASSERT_EQ(window.page_scripts.size(), 3u);
  EXPECT_EQ(window.page_scripts[0].world, "tapquarry-bridge");
  EXPECT_NE(window.page_scripts[0].source.find("messageHandlers"), std::string::npos);
  EXPECT_EQ(window.page_scripts[1].world, "");
  EXPECT_NE(window.page_scripts[1].source.find("__TAPQUARRY_HOST__"), std::string::npos);
  EXPECT_EQ(window.page_scripts[2].world, "");
  // The link rules placeholder must have been filled in before the script is injected.
  EXPECT_EQ(window.page_scripts[2].source.find("@LINK_RULES@"), std::string::npos);
  // The token reaches the relay only by the per-load world script checked in
  // `each_page_load_hands_the_relay_a_fresh_token`.
  for (const auto& script : window.page_scripts) {
    EXPECT_EQ(script.source.find(f.host->bridge_token()), std::string::npos);
  }

  const auto& tray = f.platform.tray->settings;
  EXPECT_EQ(tray.tooltip, "Tapquarry — Brenvale");
  EXPECT_EQ(tray.icon_path, "icons/tray-icon.png");
  EXPECT_EQ(tray.fallback_icon.size(), sizeof icon_bytes);
  // Four entries, of which the status entry cannot be clicked and entry 2 is a separator.
  ASSERT_EQ(tray.menu.size(), 4u);
  EXPECT_EQ(tray.menu[0].id, "show");
  EXPECT_EQ(tray.menu[0].text, "Show Tapquarry");
  EXPECT_TRUE(tray.menu[0].enabled);
  EXPECT_EQ(tray.menu[1].id, "status");
  EXPECT_EQ(tray.menu[1].text, "⛏ Mining: Idle");
  EXPECT_FALSE(tray.menu[1].enabled);
  EXPECT_TRUE(tray.menu[2].separator);
  EXPECT_EQ(tray.menu[3].id, "quit");
  EXPECT_EQ(tray.menu[3].text, "Quit");
}

// A secondary instance registers the guard, logs one line and returns 0 without making a window.
TEST(app_startup, second_instance_ends_after_handing_over) {
  app_fixture f;
  f.platform.role = platform::instance_role::secondary;
  EXPECT_EQ(f.host->run(), 0);
  EXPECT_EQ(f.platform.events.entries, (std::vector<std::string>{"guard io.tapquarry.test"}));  EXPECT_EQ(f.logs->lines(), std::vector<std::string>{std::string(second_launch_log_line)});
}

// `run` returns 1, one failure is reported, and the last event is "tray" because the loop never
// started.
TEST(app_startup, tray_failure_fails_start_up) {
  app_fixture f;
  f.platform.tray_fails = true;
  EXPECT_EQ(f.host->run(), 1);
  ASSERT_EQ(f.failures.size(), 1u);
  EXPECT_EQ(f.failures[0].rfind("error while running Tapquarry", 0), 0u);
  EXPECT_EQ(f.platform.events.entries.back(), "tray");  // the loop never ran
}

TEST(app_window, close_request_hides_logs_and_tells_the_page) {
  app_fixture f;
  f.host->run();
  auto mark = f.platform.events.entries.size();
  f.platform.window->hooks.on_close_requested();
  EXPECT_EQ(f.events_since(mark), (std::vector<std::string>{"hide", "script"}));
  EXPECT_EQ(f.logs->lines(), (std::vector<std::string>{
                                 "[deskapp] window close requested — hiding to tray (mining continues)"}));
  EXPECT_NE(f.platform.window->scripts.back().find("\"mining://window-hidden\", {}"), std::string::npos);
}

// With no tray host, a hidden window could not be brought back, so close minimises instead.
TEST(app_window, without_a_tray_host_close_minimises_so_the_window_stays_within_reach) {
  app_fixture f;
  f.host->run();
  f.platform.tray->host = false;
  auto mark = f.platform.events.entries.size();
  f.platform.window->hooks.on_close_requested();
  EXPECT_EQ(f.events_since(mark), (std::vector<std::string>{"minimize", "script"}));
  EXPECT_EQ(f.logs->lines(), (std::vector<std::string>{
                                 "[deskapp] window close requested — no tray host to come back from, minimising "
                                 "instead (mining continues)"}));
  // A second launch still brings it back.
  mark = f.platform.events.entries.size();
  f.platform.second_launch({{"tapquarry"}, "/tmp"});
  EXPECT_EQ(f.events_since(mark), (std::vector<std::string>{"show", "focus", "unminimize"}));
}

// Each case lists the events it expects and, by default, no log lines; only Quit logs.
TEST(app_window, stimuli_show_focus_and_unminimize_as_each_should) {
  struct {
    const char* name;
    std::function<void(app_fixture&)> act;
    std::vector<std::string> events;
    std::vector<std::string> logs = {};
  } cases[] = {
      {"second launch", [](app_fixture& f) { f.platform.second_launch({{"tapquarry"}, "/tmp"}); },
       {"show", "focus", "unminimize"}},
      {"tray show", [](app_fixture& f) { f.platform.tray->settings.on_menu("show"); }, {"show", "focus"}},
      {"tray double click", [](app_fixture& f) { f.platform.tray->settings.on_double_click(); },
       {"show", "focus"}},
      {"tray status entry", [](app_fixture& f) { f.platform.tray->settings.on_menu("status"); }, {}},
      // The terminal of a tray Quit ends with a line from the app, as Ctrl-C's does.
      {"tray quit", [](app_fixture& f) { f.platform.tray->settings.on_menu("quit"); }, {"exit 0"},
       {"[deskapp] Quit chosen in the tray — quitting"}},
  };
  // A fresh fixture per case keeps the events and logs of one case out of the next.
  for (auto& c : cases) {
    app_fixture f;
    f.host->run();
    auto mark = f.platform.events.entries.size();
    c.act(f);
    EXPECT_EQ(f.events_since(mark), c.events) << c.name;
    EXPECT_EQ(f.logs->lines(), c.logs) << c.name;
  }
}

struct command_case {
  const char* name;
  const char* command;
  const char* args;
  bool ok;
  // When `ok` is false this holds a piece of the error text, matched with `find` rather than
  // equality.
  const char* result_or_error;  // JSON result, or a part of the error text
  std::vector<std::string> logs;
  std::vector<std::string> events;
};

class host_command : public ::testing::TestWithParam<command_case> {};

TEST_P(host_command, answers_logs_and_acts) {
  const auto& c = GetParam();
  app_fixture f;
  f.host->run();
  auto mark = f.platform.events.entries.size();
  auto reply = f.call(c.command, json::parse(c.args));
  // ASSERT stops the case here, so a wrong `ok` is not followed by a read of a missing "result" or
  // "error".
  ASSERT_EQ(reply.at("ok"), c.ok) << reply.dump();
  if (c.ok) {
    EXPECT_EQ(reply.at("result"), json::parse(c.result_or_error));
  } else {
    EXPECT_NE(reply.at("error").get<std::string>().find(c.result_or_error), std::string::npos)
        << reply.dump();
  }
  EXPECT_EQ(f.logs->lines(), c.logs);
  EXPECT_EQ(f.events_since(mark), c.events);
}

const char* const close_line = "[deskapp] window close requested — hiding to tray (mining continues)";

// Notable cases: in tray_status_forged_line the newline, carriage return and escape each become
// "?", so the page cannot forge a log line. exit_huge_code uses 10000000000, which does not fit a
// 32-bit int, and is refused, as is a code given as text. The last argument names each test after
// its case.
INSTANTIATE_TEST_SUITE_P(
    commands, host_command,
    ::testing::Values(
        command_case{"window_ready", "window_ready", "{}", true, "null", {"[deskapp] window_ready called"}, {"show", "focus"}},
        command_case{"open_devtools", "open_devtools", "{}", true, "null", {}, {"devtools"}},
        command_case{"get_app_version", "get_app_version", "{}", true, "\"1.6.32\"", {}, {}},
        command_case{"stop_reward_poll_before_start", "stop_reward_poll", "{}", true, "null", {}, {}},
        command_case{"tray_status", "update_tray_status", R"({"status":"⛏ Mining: Active"})", true, "null", {"[deskapp] tray status: ⛏ Mining: Active"}, {}},
        command_case{"tray_status_forged_line", "update_tray_status", R"({"status":"Active\n[deskapp] window_ready called\r\u001b[2K"})", true, "null", {"[deskapp] tray status: Active?[deskapp] window_ready called??[2K"}, {}},
        command_case{"tray_status_missing", "update_tray_status", "{}", false, "status", {}, {}},
        command_case{"tray_status_not_text", "update_tray_status", R"({"status":7})", false, "status", {}, {}},
        command_case{"window_close", "window.close", "{}", true, "null", {close_line}, {"hide", "script"}},
        command_case{"exit_with_code", "process.exit", R"({"code":3})", true, "null", {}, {"exit 3"}},
        command_case{"exit_default", "process.exit", "{}", true, "null", {}, {"exit 0"}},
        command_case{"exit_bad_code", "process.exit", R"({"code":"3"})", false, "code", {}, {}},
        command_case{"exit_huge_code", "process.exit", R"({"code":10000000000})", false, "code", {}, {}},
        command_case{"restart", "process.restart", "{}", true, "null", {}, {"restart"}},
        command_case{"open_https", "opener.open", R"({"url":"https://example.org/"})", true, "null", {}, {"open https://example.org/"}},
        command_case{"open_store_retry", "opener.open", R"({"url":"market://details?id=net.brenvale.wallet"})", true, "null", {}, {"open market://details?id=net.brenvale.wallet"}},
        command_case{"open_ftp_refused", "opener.open", R"({"url":"ftp://example.org/"})", false, "not allowed", {"[deskapp] link opener refused an address with scheme \"ftp\""}, {}},
        command_case{"open_without_url", "opener.open", "{}", false, "url", {}, {}},
        command_case{"protect", "secret.protect", R"({"text":"5eed"})", true, "\"sealed:5eed\"", {}, {}},
        command_case{"unprotect", "secret.unprotect", R"({"text":"sealed:5eed"})", true, "\"5eed\"", {}, {}},
        command_case{"unprotect_garbage", "secret.unprotect", R"({"text":"junk"})", false, "cannot unprotect", {}, {}},
        command_case{"protect_without_text", "secret.protect", R"({"value":"5eed"})", false, "text", {}, {}},
        command_case{"update_check", "updater.check", "{}", false, "updates not available in this build", {}, {}},
        command_case{"update_install", "updater.install", "{}", false, "updates not available in this build", {}, {}},
        command_case{"unknown", "reboot_the_world", "{}", false, "unknown command: reboot_the_world", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The status entry shows the last text sent, and a status that is not text leaves it as it was.
TEST(app_commands, tray_status_entry_shows_the_last_status_sent) {
  app_fixture f;
  f.host->run();
  f.call("update_tray_status", {{"status", "⛏ Mining: Active"}});
  EXPECT_EQ(f.platform.tray->settings.menu[1].text, "⛏ Mining: Active");
  f.call("update_tray_status", {{"status", "⛏ Mining: Idle"}});
  EXPECT_EQ(f.platform.tray->settings.menu[1].text, "⛏ Mining: Idle");
  f.call("update_tray_status", {{"status", 7}});
  EXPECT_EQ(f.platform.tray->settings.menu[1].text, "⛏ Mining: Idle");
}

// The reply carries the platform's reason and the log names only the scheme. A "_blank" navigation
// to the same address goes through the same opener and logs the handover line and then the same
// failure.
TEST(app_commands, failed_link_opening_is_logged_and_an_error_result) {
  // The page tells the user to copy the link; the log says why the browser did not come up, without
  // the address (deep links carry the wallet).
  const std::string logged = "[deskapp] link opener could not open an address with scheme \"https\": no handler";
  app_fixture f;
  f.host->run();
  f.platform.open_fails = true;
  auto reply = f.call("opener.open", {{"url", "https://example.org/?wallet=alice"}});
  EXPECT_EQ(reply.at("ok"), false);
  EXPECT_NE(reply.at("error").get<std::string>().find("no handler"), std::string::npos);
  EXPECT_EQ(f.logs->lines(), std::vector<std::string>{logged});

  auto mark = f.logs->lines().size();
  f.platform.window->hooks.on_navigation(navigation_kind::new_window, "https://example.org/?wallet=alice");
  auto lines = f.logs->lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(mark), lines.end()),
            (std::vector<std::string>{"[deskapp] navigation to a web address handed to the link opener", logged}));
}

// Every case gets `ok` false, no events and exactly one log line. Only the last case passes the
// frame checks and is refused for its token.
TEST(app_bridge, refuses_calls_from_anywhere_but_the_apps_own_top_frame) {
  const std::string foreign = "[deskapp] bridge call \"window_ready\" refused: not from the app's own top frame";
  const std::string wrong_token = "[deskapp] bridge call \"window_ready\" refused: wrong bridge token";
  struct {
    const char* name;
    json frame;
    std::string token;  // empty: the current page load's token
    std::string logged;
  } cases[] = {
      {"frame inside the app, holding the token", {{"top", false}, {"url", "tapquarry://app/"}}, "", foreign},
      {"loopback page in the top frame, holding the token", {{"top", true}, {"url", "http://127.0.0.1:8080/"}}, "", foreign},
      {"look-alike origin", {{"top", true}, {"url", "tapquarry://app.evil/"}}, "", foreign},
      {"no frame facts", nullptr, "", foreign},
      {"malformed frame facts", {{"top", "yes"}, {"url", "tapquarry://app/"}}, "", foreign},
      {"app's top frame, guessed token", app_fixture::app_top_frame, "0123456789abcdef0123456789abcdef", wrong_token},
  };
  for (const auto& c : cases) {
    app_fixture f;
    f.host->run();
    auto mark = f.platform.events.entries.size();
    auto reply = f.call("window_ready", json::object(), c.frame, c.token);
    EXPECT_EQ(reply.at("ok"), false) << c.name;
    EXPECT_TRUE(f.events_since(mark).empty()) << c.name;
    EXPECT_EQ(f.logs->lines(), std::vector<std::string>{c.logged}) << c.name;
  }
}

// Each load sends a new token into the bridge world through a world script, and the earlier token
// is refused afterwards.
TEST(app_bridge, each_page_load_hands_the_relay_a_fresh_token) {
  app_fixture f;
  f.host->run();
  f.platform.window->hooks.on_page_loaded("tapquarry://app/");
  auto first = f.host->bridge_token();
  ASSERT_EQ(f.platform.window->world_scripts.size(), 1u);
  EXPECT_EQ(f.platform.window->world_scripts[0], "tapquarry-bridge: __TAPQUARRY_BRIDGE_TOKEN__(\"" + first + "\");");
  EXPECT_EQ(f.call("get_app_version").at("ok"), true);

  f.platform.window->hooks.on_page_loaded("tapquarry://app/");
  EXPECT_NE(f.host->bridge_token(), first);
  EXPECT_EQ(f.call("get_app_version", json::object(), app_fixture::app_top_frame, first).at("ok"), false);
  EXPECT_EQ(f.call("get_app_version").at("ok"), true);
}

// A main-frame document from another origin is replaced by the app, and no token script is sent to
// it.
TEST(app_bridge, a_main_frame_document_off_the_private_origin_is_replaced_by_the_app) {
  app_fixture f;
  f.host->run();
  auto mark = f.platform.events.entries.size();
  f.platform.window->hooks.on_page_loaded("about:blank");
  EXPECT_EQ(f.events_since(mark), std::vector<std::string>{"load tapquarry://app/"});
  EXPECT_EQ(f.logs->lines(), std::vector<std::string>{
                                 "[deskapp] main window left the app (scheme \"about\"); loading the app again"});
  EXPECT_TRUE(f.platform.window->world_scripts.empty());
}

// The main frame allows only the app's origin and hands web addresses to the opener. Frames may
// load web, app and about pages. New windows never open: web and mailto addresses go to the
// opener, and the rest are refused without a log line.
TEST(app_navigation, main_frame_stays_on_the_app_and_frames_may_load_web_pages) {
  using enum navigation_kind;
  const std::string handed = "[deskapp] navigation to a web address handed to the link opener";
  struct {
    navigation_kind kind;
    const char* uri;
    navigation_verdict verdict;
    std::vector<std::string> events;
    std::vector<std::string> logs;
  } cases[] = {
      {main_frame_document, "tapquarry://app/index.html", navigation_verdict::allow, {}, {}},
      {main_frame_document, "http://127.0.0.1:8080/evil.html", navigation_verdict::open_in_browser,
       {"open http://127.0.0.1:8080/evil.html"}, {handed}},
      {main_frame_document, "HTTPS://example.org/", navigation_verdict::open_in_browser,
       {"open HTTPS://example.org/"}, {handed}},
      {main_frame_document, "blob:tapquarry://app/0d1e", navigation_verdict::refuse, {},
       {"[deskapp] navigation refused: address with scheme \"blob\""}},
      {main_frame_document, "data:text/html,hi", navigation_verdict::refuse, {},
       {"[deskapp] navigation refused: address with scheme \"data\""}},
      {main_frame_document, "tapquarry://app.evil/", navigation_verdict::refuse, {},
       {"[deskapp] navigation refused: address with scheme \"tapquarry\""}},
      {frame_navigation, "http://127.0.0.1:8080/game/index.html", navigation_verdict::allow, {}, {}},
      {frame_navigation, "https://games.example/", navigation_verdict::allow, {}, {}},
      {frame_navigation, "tapquarry://app/", navigation_verdict::allow, {}, {}},
      {frame_navigation, "about:blank", navigation_verdict::allow, {}, {}},
      {frame_navigation, "about:srcdoc", navigation_verdict::allow, {}, {}},
      {frame_navigation, "file:///etc/passwd", navigation_verdict::refuse, {},
       {"[deskapp] navigation refused: address with scheme \"file\""}},
      {frame_navigation, "ftp://example.org/", navigation_verdict::refuse, {},
       {"[deskapp] navigation refused: address with scheme \"ftp\""}},
      // A "_blank" link in a game frame, or a middle click: the browser gets it, no window opens.
      {new_window, "https://example.org/", navigation_verdict::open_in_browser, {"open https://example.org/"},
       {handed}},
      {new_window, "mailto:team@example.org", navigation_verdict::open_in_browser, {"open mailto:team@example.org"},
       {handed}},
      {new_window, "tapquarry://app/", navigation_verdict::refuse, {}, {}},
      {new_window, "javascript:alert(1)", navigation_verdict::refuse, {}, {}},
  };
  for (const auto& c : cases) {
    app_fixture f;
    f.host->run();
    auto mark = f.platform.events.entries.size();
    EXPECT_EQ(f.platform.window->hooks.on_navigation(c.kind, c.uri), c.verdict) << c.uri;
    EXPECT_EQ(f.events_since(mark), c.events) << c.uri;
    EXPECT_EQ(f.logs->lines(), c.logs) << c.uri;
  }
}

// The call has no frame facts, so it is refused before the command runs. The newline in the
// refused name is still logged as "?".
TEST(app_bridge, refused_command_names_cannot_forge_log_lines) {
  app_fixture f;
  f.host->run();
  f.call("x\n[deskapp] window_ready called", json::object(), nullptr);
  auto lines = f.logs->lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[deskapp] bridge call \"x?[deskapp] window_ready called\" refused: not from the app's own top frame");
}

// A message that is not JSON still gets a reply, and it reports failure.
TEST(app_bridge, malformed_message_is_refused_with_an_error) {
  app_fixture f;
  f.host->run();
  json reply;
  f.host->on_bridge_call("{not json", [&](std::string text) { reply = json::parse(text); });
  EXPECT_EQ(reply.at("ok"), false);
}

// The second start is accepted, but only one thread starts, as the log counts show. `run_posted`
// runs the work posted to the main loop and returns how much there was.
TEST(app_reward_poll, ticks_reach_the_page_through_the_main_loop) {
  app_fixture f;
  f.host->run();
  EXPECT_EQ(f.call("start_reward_poll").at("ok"), true);
  EXPECT_EQ(f.call("start_reward_poll").at("ok"), true);
  ASSERT_TRUE(wait_until([&] { return f.sleeper->sleeping() == 1; }));
  f.sleeper->release_one();
  // The thread posts; nothing reaches the page until the main loop runs the work.
  ASSERT_TRUE(wait_until([&] { return f.platform.run_posted() == 1; }));
  EXPECT_NE(f.platform.window->scripts.back().find("\"mining://reward-tick\", {}"), std::string::npos);
  EXPECT_EQ(f.logs->count("[deskapp] reward poll thread started"), 1);
  EXPECT_EQ(f.logs->count("[deskapp] reward-tick → emit"), 1);

  // Releasing the sleeper after the stop lets the thread wake and end. The later count of 0 shows
  // it posted no tick after stopping.
  EXPECT_EQ(f.call("stop_reward_poll").at("ok"), true);
  f.sleeper->release_one();
  ASSERT_TRUE(wait_until([&] { return f.logs->count("[deskapp] reward poll thread stopped") == 1; }));
  EXPECT_EQ(f.platform.run_posted(), 0);
}

}  // namespace
}  // namespace tapquarry
