#pragma once
// The WebView2 web view filling the main window: the packaged UI from the content source under
// the private scheme, the host's scripts in the app's own top frame, the bridge, and the
// navigation and permission rules of the shared policy code.
#include <functional>
#include <memory>
#include <string>

#include "../../../result.hpp"
#include "../win32_window.hpp"

namespace tapquarry::platform::win32::webview2 {

enum class runtime_problem {
  loader_missing,   // WebView2Loader.dll is not beside the program
  runtime_missing,  // no WebView2 Runtime is installed
  start_failed,     // the runtime is there but the web view did not start
};

struct runtime_failure {
  runtime_problem problem;
  std::string detail;
};

// Told on the UI thread when the web view cannot exist: at once when the loader or the runtime is
// missing (creating the window then fails), later when the runtime fails to start the web view.
using failure_handler = std::function<void(const runtime_failure&)>;

view_factory webview2_view_factory(failure_handler on_failure);

}  // namespace tapquarry::platform::win32::webview2
