// The desktop host's entry point on Windows: the Win32 backend with WebView2 under the app.
#include <windows.h>

#include "../../host_content.hpp"
#include "../../log.hpp"
#include "webview2/webview2_view.hpp"
#include "wide_text.hpp"
#include "windows_app.hpp"

#if !defined(TAPQUARRY_APP_VERSION) || !defined(TAPQUARRY_SERVER_ORIGIN) || !defined(TAPQUARRY_UPDATE_PUBKEY) || \
    !defined(TAPQUARRY_DEVNET_BUILD)
#error "TAPQUARRY_APP_VERSION, TAPQUARRY_SERVER_ORIGIN, TAPQUARRY_UPDATE_PUBKEY and TAPQUARRY_DEVNET_BUILD must be set"
#endif

namespace {

using tapquarry::platform::win32::webview2::runtime_failure;
using tapquarry::platform::win32::webview2::runtime_problem;

// The exit code when there is no web view to show the app in (see the README).
constexpr int no_web_view_exit_code = 3;
// Shown in the missing-runtime and start-failure messages, so the user learns where to get the
// runtime.
constexpr const char* runtime_download_page = "https://developer.microsoft.com/microsoft-edge/webview2/";

std::string failure_message(const runtime_failure& failure) {
  switch (failure.problem) {
    case runtime_problem::runtime_missing:
      return std::string("Tapquarry needs the Microsoft Edge WebView2 Runtime, which is not installed on this "
                         "computer.\n\nInstall the Evergreen WebView2 Runtime from Microsoft (") +
             runtime_download_page + ") and start Tapquarry again.";
    case runtime_problem::loader_missing:
      return "Tapquarry cannot start: WebView2Loader.dll is missing from its folder.\n\nPlease reinstall "
             "Tapquarry.";
    case runtime_problem::start_failed:
      break;
  }
  // start_failed, and any problem not named above, falls through to this message, which carries
  // the runtime's own detail.
  return "Tapquarry could not start the Microsoft Edge WebView2 Runtime (" + failure.detail +
         ").\n\nRepairing or reinstalling the runtime from " + runtime_download_page + " usually helps.";
}

}  // namespace

int main() {
  using namespace tapquarry::platform::win32;
  // Limits the log line and the message box to the first failure reported.
  bool web_view_failed = false;
  // Null until the platform is built. A failure reported during construction only sets the flag
  // and does not ask the loop to quit.
  win32_platform* running = nullptr;
  auto on_failure = [&](const runtime_failure& failure) {
    if (web_view_failed) return;
    web_view_failed = true;
    tapquarry::log_to_stdout("[deskapp] no web view: " + failure.detail);
    ::MessageBoxW(nullptr, widen(failure_message(failure)).c_str(), L"Tapquarry",
                  MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    if (running) running->loop().quit(no_web_view_exit_code);
  };
  win32_platform platform(webview2::webview2_view_factory(on_failure));
  running = &platform;
  // Content is prepared before run_app_on starts serving it through serve_host_content.
  tapquarry::prepare_host_content();
  // Update checks read the manifest under the server origin. loopback_http is on only when
  // TAPQUARRY_DEVNET_BUILD is non-zero.
  const int exit_code = run_app_on(platform, tapquarry::serve_host_content,
                                   {.manifest_url = std::string(TAPQUARRY_SERVER_ORIGIN) + "/api/version/deskapp-latest",
                                    .public_key = TAPQUARRY_UPDATE_PUBKEY,
                                    .running_version = TAPQUARRY_APP_VERSION,
                                    .loopback_http = TAPQUARRY_DEVNET_BUILD != 0});
  // A web view failure overrides the loop's own code, so the process ends with 3 even when
  // run_app_on returns normally.
  return web_view_failed ? no_web_view_exit_code : exit_code;
}
