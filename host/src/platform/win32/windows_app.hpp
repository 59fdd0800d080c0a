#pragma once
// The app over the Win32 platform, as the product and the test host run it: the DPAPI secret
// store, the update service (none yet), the window icon, stdout for log lines, and a restart once
// the app has ended.
#include "../web_view.hpp"
#include "win32_platform.hpp"

namespace tapquarry::platform::win32 {

int run_app_on(win32_platform& platform, content_source serve);

}  // namespace tapquarry::platform::win32
