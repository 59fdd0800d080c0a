#pragma once
// Stands in for the web view in the Win32 test host (Wine has no WebView2): bridge calls come as
// lines of JSON on stdin ({"command": "...", "args": {...}}) and are sent as the app's own top
// frame would send them; replies and emitted events are written to stdout.
#include <functional>

#include "win32_window.hpp"

namespace tapquarry::platform::win32::testing {

using post_function = std::function<void(std::function<void()>)>;

// `poster` is asked when the view is made (the loop exists by then) for a function that stays valid
// for the life of the process: the stdin reader may outlive everything else. `on_input_end` runs on
// the loop when stdin closes, as long as the view lives.
view_factory console_view_factory(std::function<post_function()> poster, std::function<void()> on_input_end);

}  // namespace tapquarry::platform::win32::testing
