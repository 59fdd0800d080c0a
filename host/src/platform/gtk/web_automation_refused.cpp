// The product: no automation session may take the window, no remote inspector may see the page.
#include "web_automation.hpp"

namespace tapquarry::platform::gtk {

void limit_remote_inspection() {
  g_unsetenv("WEBKIT_INSPECTOR_SERVER");
  g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
}

bool web_automation_enabled() { return false; }

void prepare_web_automation(WebKitSettings*) {}

void allow_web_automation(WebKitWebContext*, WebKitWebView*) {}

}  // namespace tapquarry::platform::gtk
