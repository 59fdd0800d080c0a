#pragma once
#include <memory>

#include "../../result.hpp"
#include "../window.hpp"

namespace tapquarry::platform::gtk {

// A GTK window whose whole client area is a WebKitGTK web view on the private origin.
result<std::unique_ptr<window>> create_webkit_window(const window_settings& settings,
                                                     window_hooks hooks);

}  // namespace tapquarry::platform::gtk
