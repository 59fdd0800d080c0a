#pragma once
// The app over the Win32 platform, as the product and the test host run it: the DPAPI secret
// store, the update service, the window icon, stdout for log lines, and a restart once the app has
// ended (none when an update's installer took over: it starts the new version itself).
#include "../web_view.hpp"
#include "update/update_settings.hpp"
#include "win32_platform.hpp"

namespace tapquarry::platform::win32 {

int run_app_on(win32_platform& platform, content_source serve, const update::update_settings& updates);

}  // namespace tapquarry::platform::win32
