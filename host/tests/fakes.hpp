/*
 * Lets host code be driven by tests without a display or a real desktop session. fake_platform is
 * the entry point: each creation call appends to its events journal and keeps a raw pointer to the
 * last window or tray it made, so a test can reach objects the host now owns. Windows write to
 * that same journal, so window actions can be ordered against platform calls. Work posted to the
 * main loop is queued, and only run_posted executes it, when the test chooses. Public flags
 * (fail_actions, tray_fails, open_fails, host, role) switch individual results to failure or to
 * another role.
 */
#pragma once
// Test doubles for the platform: every action lands in one journal, in order.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace tapquarry::testing {

namespace pf = ::tapquarry::platform;

// A plain append-only list with no mutex, unlike log_capture, so entries keep call order only when
// written from one thread.
struct journal {
  std::vector<std::string> entries;
  void add(std::string entry) { entries.push_back(std::move(entry)); }
};

// Collects log lines; the timer thread writes too.
class log_capture {
 public:
  // The returned callback captures this, so the capture must outlive every sink handed out; the
  // lock lets lines arrive from another thread while the test reads.
  log_sink sink() {
    return [this](std::string_view line) {
      std::lock_guard lock(m_mutex);
      m_lines.emplace_back(line);
    };
  }
  // Returns a copy taken under the lock, so the caller can iterate it while writers keep
  // appending.
  std::vector<std::string> lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }
  // Counts whole-line exact matches: two identical lines give 2, and a line that only contains the
  // text gives 0.
  int count(std::string_view line) const {
    std::lock_guard lock(m_mutex);
    int found = 0;
    for (const auto& each : m_lines) found += each == line ? 1 : 0;
    return found;
  }

 private:
  // Mutable so the const readers can still lock it.
  mutable std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

// One object is both the window and its web view; view() returns itself, so scripts and window
// actions land in the same journal.
class fake_window final : public pf::window, public pf::web_view {
 public:
  // The journal is held by reference, so its owner (fake_platform's events) must outlive the
  // window.
  fake_window(journal& log, pf::window_settings settings, pf::window_hooks hooks)
      : m_journal(log), settings(std::move(settings)), hooks(std::move(hooks)) {}
  const std::string& label() const override { return settings.label; }
  bool show() override { return record("show"); }
  bool hide() override { return record("hide"); }
  bool focus() override { return record("focus"); }
  bool unminimize() override { return record("unminimize"); }
  bool minimize() override { return record("minimize"); }
  pf::web_view& view() override { return *this; }
  // The full script is kept in scripts, but the journal gets only "script", so order checks do not
  // depend on script text.
  void evaluate_script(std::string_view script) override {
    scripts.emplace_back(script);
    m_journal.add("script");
  }
  void evaluate_script_in_world(std::string_view world, std::string_view script) override {
    // Stored as "world: script", e.g. world "relay" and script "x()" give "relay: x()".
    world_scripts.emplace_back(std::string(world) + ": " + std::string(script));
    m_journal.add("world script");
  }
  void open_devtools() override { m_journal.add("devtools"); }
  void load_uri(std::string_view uri) override { m_journal.add("load " + std::string(uri)); }

  pf::window_settings settings;
  pf::window_hooks hooks;
  std::vector<std::string> scripts;
  std::vector<std::string> world_scripts;
  // Makes each window action report failure; the action is still journaled first.
  bool fail_actions = false;

 private:
  // Journals the action, then reports success unless fail_actions is set.
  bool record(const char* action) {
    m_journal.add(action);
    return !fail_actions;
  }
  journal& m_journal;
};

class fake_tray final : public pf::tray {
 public:
  explicit fake_tray(pf::tray_settings settings) : settings(std::move(settings)) {}
  std::string icon_source() const override { return settings.icon_path; }
  // Setting host to false simulates a desktop with no tray host while the tray object itself still
  // exists.
  bool has_host() const override { return host; }
  pf::tray_settings settings;
  bool host = true;
};

class fake_guard final : public pf::instance_guard {
 public:
  explicit fake_guard(pf::instance_role role) : m_role(role) {}
  pf::instance_role role() const override { return m_role; }

 private:
  pf::instance_role m_role;
};

// Implements the platform and its three services in one object; loop, opener and process all
// return *this, so every call is journaled in events.
class fake_platform final : public pf::platform, public pf::main_loop,
                            public pf::link_opener, public pf::process_service {
 public:
  // Always succeeds with whatever role is set beforehand, and keeps the handler in second_launch
  // so a test can call it to simulate another launch.
  result<std::unique_ptr<pf::instance_guard>> claim_single_instance(
      const std::string& app_identifier, pf::second_launch_handler handler) override {
    events.add("guard " + app_identifier);
    second_launch = std::move(handler);
    return std::unique_ptr<pf::instance_guard>(std::make_unique<fake_guard>(role));
  }
  result<std::unique_ptr<pf::window>> create_window(const pf::window_settings& settings,
                                                          pf::window_hooks hooks) override {
    events.add("window " + settings.label);
    auto created = std::make_unique<fake_window>(events, settings, std::move(hooks));
    // Non-owning and overwritten on each call: it points at the latest window only while the
    // caller keeps the returned unique_ptr.
    window = created.get();
    return std::unique_ptr<pf::window>(std::move(created));
  }
  result<std::unique_ptr<pf::tray>> create_tray(pf::tray_settings settings) override {
    // Journaled before the failure check, so a failed attempt still shows in the order.
    events.add("tray");
    if (tray_fails) return error{"no tray today"};
    auto created = std::make_unique<fake_tray>(std::move(settings));
    tray = created.get();
    return std::unique_ptr<pf::tray>(std::move(created));
  }
  pf::main_loop& loop() override { return *this; }
  pf::link_opener& opener() override { return *this; }
  pf::process_service& process() override { return *this; }

  // main loop: posted work runs when the test says so
  void post(std::function<void()> work) override {
    // Locked because work can be posted from other threads through poster.
    std::lock_guard lock(m_mutex);
    m_posted.push_back(std::move(work));
  }
  std::function<void(std::function<void()>)> poster() override {
    return [this](std::function<void()> work) { post(std::move(work)); };
  }
  // Returns at once instead of blocking; queued work runs only through run_posted.
  int run() override {
    events.add("run");
    return 0;
  }
  void quit(int code) override { events.add("quit " + std::to_string(code)); }
  // Swaps the queue out under the lock and runs it unlocked, so work that posts more lands in the
  // next batch instead of deadlocking. Returns how many ran: two queued items, one of which posts
  // another, give 2 with one left queued.
  int run_posted() {
    std::vector<std::function<void()>> work;
    {
      std::lock_guard lock(m_mutex);
      work.swap(m_posted);
    }
    for (auto& each : work) each();
    return static_cast<int>(work.size());
  }

  result<void> open(std::string_view uri) override {
    events.add("open " + std::string(uri));
    if (open_fails) return error{"no handler"};
    return {};
  }
  void exit(int code) override { events.add("exit " + std::to_string(code)); }
  result<void> restart() override {
    events.add("restart");
    return {};
  }

  journal events;
  // Read at each claim_single_instance call, so set it before the host claims.
  pf::instance_role role = pf::instance_role::primary;
  pf::second_launch_handler second_launch;
  fake_window* window = nullptr;
  fake_tray* tray = nullptr;
  bool tray_fails = false;
  bool open_fails = false;

 private:
  std::mutex m_mutex;
  std::vector<std::function<void()>> m_posted;
};

}  // namespace tapquarry::testing
