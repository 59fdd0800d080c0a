#pragma once
// The web engine's settings of the host's window, in one place so that the memory benchmark's bare
// window (bench/host-startup) runs the engine exactly as the host does.
#include <webkit2/webkit2.h>

namespace tapquarry::platform::gtk {

void apply_engine_settings(WebKitWebContext* context, WebKitSettings* settings);

}  // namespace tapquarry::platform::gtk
