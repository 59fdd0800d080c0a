#pragma once
#include <memory>

#include "../../result.hpp"
#include "../tray.hpp"

namespace tapquarry::platform::gtk {

// Tray icon through AppIndicator (StatusNotifierItem with a D-Bus menu).
result<std::unique_ptr<tray>> create_appindicator_tray(tray_settings settings);

}  // namespace tapquarry::platform::gtk
