// The test-only executable: WebKitWebDriver drives the app's own window. WebKitWebDriver starts
// the browser binary with only the arguments of its "webkitgtk:browserOptions" capability and
// WEBKIT_INSPECTOR_SERVER=127.0.0.1:<port> in its environment; WebKit opens that inspector server
// by itself, so the host needs no flag of its own.
#include "web_automation.hpp"

#include <cstdio>

namespace tapquarry::platform::gtk {

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) {
  // A session gets the one window the app has; the app never opens another.
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  // Reported to WebDriver as browserName and browserVersion.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Tapquarry");
  unsigned major = 0, minor = 0, micro = 0;
  if (std::sscanf(TAPQUARRY_APP_VERSION, "%u.%u.%u", &major, &minor, &micro) >= 1) {
    webkit_application_info_set_version(info, major, minor, micro);
  }
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect_object(session, "create-web-view", G_CALLBACK(on_create_web_view), view,
                          GConnectFlags(0));
}

}  // namespace

// WebKitWebDriver reaches the session through that inspector.
void limit_remote_inspection() {}

bool web_automation_enabled() { return true; }

void prepare_web_automation(WebKitSettings* settings) {
  // The page's console goes to the host's output, so a test sees what the page reported from its
  // first script on, before any session could listen.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  // Test machines have no camera: WebKit's own mock devices stand in, still behind the host's
  // permission decision.
  webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
}

void allow_web_automation(WebKitWebContext* context, WebKitWebView* view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect_object(context, "automation-started", G_CALLBACK(on_automation_started), view,
                          GConnectFlags(0));
}

}  // namespace tapquarry::platform::gtk
