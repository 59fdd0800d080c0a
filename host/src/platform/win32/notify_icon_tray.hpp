#pragma once
#include <memory>

#include "../../result.hpp"
#include "../tray.hpp"

namespace tapquarry::platform::win32 {

// The notification-area icon (Shell_NotifyIconW) with its tooltip and menu. The menu opens on a
// right or left click; a double click runs on_double_click. The icon is added again when Explorer
// restarts ("TaskbarCreated").
result<std::unique_ptr<tray>> create_notify_icon_tray(tray_settings settings);

}  // namespace tapquarry::platform::win32
