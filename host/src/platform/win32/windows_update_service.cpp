/*
 * Checks for and installs updates on worker threads and sends results back through a main-thread
 * poster. All state lives in one shared object that each worker and posted lambda holds by
 * shared_ptr. Installing finds the offer and downloads it into a private folder. It then holds the
 * installer open, verifies it against the configured key and the newest known version, and starts
 * it with this process's id. Afterwards the worker posts the reply and then a call to end_app.
 * `installing` allows one install at a time, and `installer_started` tells the caller not to
 * restart.
 */
#include "windows_update_service.hpp"

#include <windows.h>

#include <atomic>

#include "../../log.hpp"
#include "update/download_dir.hpp"
#include "update/minisign.hpp"
#include "update/progress_messages.hpp"
#include "update/release_check.hpp"
#include "update/update_workers.hpp"
#include "update/version_text.hpp"
#include "wide_text.hpp"

namespace tapquarry::platform::win32 {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

constexpr const wchar_t* uninstall_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tapquarry";

struct handle_closer {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using unique_handle = std::unique_ptr<void, handle_closer>;

// The newer of the running and the installed version: an older signed release cannot go back.
std::string newest_version(const update::update_settings& settings) {
  auto installed = installed_version();
  // For example, if 1.2.0 runs and the installer registered 1.3.0, then 1.3.0 is the base, so no
  // offer at or below it can be installed.
  return update::compare_versions(installed, settings.running_version) > 0 ? installed : settings.running_version;
}

// Opens the installer so that nobody can change it between its check and its start.
unique_handle hold_unchanged(const fs::path& file) {
  // With only FILE_SHARE_READ, other opens for writing or deletion fail while this handle lives,
  // but the file can still be read and run.
  HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // A failed open gives an empty handle, which install treats as a failure.
  return unique_handle(held == INVALID_HANDLE_VALUE ? nullptr : held);
}

// The installer in silent update mode: it waits for this process to end, installs and starts the
// new version.
result<void> start_installer(const fs::path& installer, const fs::path& folder) {
  // The path is quoted so spaces survive; the process id lets the installer wait for this process
  // to end.
  std::wstring command = L"\"" + installer.wstring() + L"\" /S /UPDATE /PID=" +
                         std::to_wstring(::GetCurrentProcessId());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // No handles are inherited, and the installer's working folder is the download folder.
  if (!::CreateProcessW(installer.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started)) {
    return error{last_error_text("starting the installer")};
  }
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return {};
}

}  // namespace

std::string installed_version() {
  wchar_t value[64];
  DWORD size = sizeof value;
  // The size is in bytes for 64 wide characters; a missing key, another type or a longer value
  // gives an error and "" results.
  if (::RegGetValueW(HKEY_CURRENT_USER, uninstall_key, L"DisplayVersion", RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  auto version = narrow(value);
  // A registered value that is not a release version counts as none.
  return update::is_release_version(version) ? version : std::string();
}

struct windows_update_service::shared {
  update::update_settings settings;
  main_thread_poster post;
  std::function<void()> end_app;
  std::atomic<bool> installing{false};
  std::atomic<bool> installer_started{false};
  // A plain bool, since it is read and written only on the main thread.
  bool first_window = true;  // main thread only
  update::update_workers workers;

  bool cancelled() const { return workers.stopping(); }

  // Download, verification and the installer's start; the folder stays for the installer.
  result<json> install(const std::function<void(json)>& send) {
    auto key = update::parse_public_key_setting(settings.public_key);
    if (!key) return error{"no update key is configured in this build"};
    const auto newest = newest_version(settings);
    auto found = update::find_update(settings, newest, [this] { return cancelled(); });
    if (!found) return found.failure();
    if (!found.value()) return error{"no newer version is offered"};
    const update::release& offered = *found.value();
    // The offer equals the installed, non-running version; for example, 1.3.0 is installed while
    // 1.2.0 runs, so nothing is downloaded.
    if (offered.version == newest) {
      log_to_stdout("[deskapp] update " + offered.version + " is installed already; a restart starts it");
      return json{{"version", offered.version}, {"installedAlready", true}};
    }
    const update::fetch_policy policy{.loopback_http = settings.loopback_http,
                                      .cancelled = [this] { return cancelled(); }};
    // The address is checked before any folder is created or anything is fetched.
    if (!update::is_allowed_update_address(offered.url, policy.loopback_http)) {
      return error{"release address must be https: " + offered.url};
    }
    auto folder = update::private_download_dir::create();
    if (!folder) return folder.failure();
    auto installer = folder.value().path() / update::download_file_name(offered.url, "Tapquarry-setup.exe");
    auto progress = update::progress_messages(send);
    if (auto fetched = update::fetch_file(offered.url, installer, policy, progress); !fetched) return fetched.failure();
    progress.finished();

    // The file is held before verification, so the file that passed is the one started.
    auto held = hold_unchanged(installer);
    if (!held) return error{"cannot open the downloaded installer"};
    // Nothing of the installer runs before its signature and version binding hold.
    if (auto verified = update::verify_release(key.value(), offered, installer, newest); !verified) {
      return error{"update refused: " + verified.failure().message};
    }
    // This is the last point where ending the app can stop the install; after the start the app
    // must end.
    if (cancelled()) return error{"the app is ending"};
    if (auto started = start_installer(installer, folder.value().path()); !started) return started.failure();
    // keep() leaves the folder in place, because the installer runs from it.
    folder.value().keep();
    installer_started = true;
    log_to_stdout("[deskapp] update " + offered.version + ": installer started, the app ends");
    return json{{"version", offered.version}, {"installerStarted", true}};
  }
};

windows_update_service::windows_update_service(update::update_settings settings, main_thread_poster post,
                                               std::function<void()> end_app)
    : m_shared(std::make_shared<shared>()) {
  m_shared->settings = std::move(settings);
  m_shared->post = std::move(post);
  m_shared->end_app = std::move(end_app);
}

windows_update_service::~windows_update_service() { m_shared->workers.stop_and_join(); }

void windows_update_service::check(const json&, update_reply done) {
  m_shared->workers.start([state = m_shared, done = std::move(done)] {
    // null stays the answer when no newer release is found.
    result<json> answer = json(nullptr);
    if (!update::parse_public_key_setting(state->settings.public_key)) {
      answer = error{"no update key is configured in this build"};
    } else if (auto found = update::find_update(state->settings, newest_version(state->settings),
                                                [&] { return state->cancelled(); });
               !found) {
      answer = found.failure();
    } else if (found.value()) {
      answer = update::update_description(*found.value(), state->settings.running_version);
    }
    // done runs on the main thread, and the answer is moved into the posted lambda.
    state->post([done, answer = std::move(answer)] { done(answer); });
  });
}

void windows_update_service::install(const json&, update_progress progress, update_reply done) {
  // exchange returns the previous value, so a second call while a first runs gets an error at once
  // and starts no worker.
  if (m_shared->installing.exchange(true)) {
    done(error{"an update is already being installed"});
    return;
  }
  m_shared->workers.start([state = m_shared, progress = std::move(progress), done = std::move(done)] {
    auto send = [state, progress](json message) {
      state->post([progress, message = std::move(message)] { progress(message); });
    };
    auto answer = state->install(send);
    if (!answer) log_to_stdout("[deskapp] update failed: " + answer.failure().message);
    // The flag is cleared before the reply is posted, so a retry after the main thread sees a
    // failure is accepted.
    state->installing = false;
    state->post([done, answer = std::move(answer)] { done(answer); });
    // The main loop runs posted work in order, so the reply is delivered before the app ends.
    if (state->installer_started) state->post([state] { state->end_app(); });
  });
}

void windows_update_service::on_window_ready() {
  // Only the running instance gets here, so no other copy of this user is downloading.
  if (m_shared->first_window && !m_shared->installing) update::remove_stale_download_dirs();
  m_shared->first_window = false;
}

bool windows_update_service::installer_started() const { return m_shared->installer_started; }

}  // namespace tapquarry::platform::win32
