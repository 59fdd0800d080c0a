#pragma once
// WebDriver control of the main window (WebKitWebDriver talks to WebKit's remote inspector).
// Every host executable links exactly one definition of these functions: the product links
// web_automation_refused.cpp, so it does not even contain the call that allows automation; the
// test-only executable that end-to-end tests drive links web_automation_allowed.cpp.
#include <webkit2/webkit2.h>

namespace tapquarry::platform::gtk {

// Runs first, before other threads and before any web context exists: WebKit opens a remote
// inspector on a loopback port whenever WEBKIT_INSPECTOR_SERVER or WEBKIT_INSPECTOR_HTTP_SERVER
// is set, and whoever connects there can run script in the page and so reach the host bridge.
void limit_remote_inspection();

// Whether the main web view is created as controlled by automation.
bool web_automation_enabled();

// Adjusts the main web view's settings before the view exists.
void prepare_web_automation(WebKitSettings* settings);

// Lets an automation session drive `view`, created in `context`.
void allow_web_automation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace tapquarry::platform::gtk
