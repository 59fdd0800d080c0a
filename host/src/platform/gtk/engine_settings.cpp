#include "engine_settings.hpp"

namespace tapquarry::platform::gtk {

namespace {

// With a GPU, compositing on demand keeps animations, video and WebGL smooth. Without one
// (no DRM render node), GL would run on a CPU rasterizer: slower than WebKit's own CPU painting
// and some 60 MB more memory, so compositing stays off.
WebKitHardwareAccelerationPolicy acceleration_policy() {
  if (GDir* devices = g_dir_open("/dev/dri", 0, nullptr)) {
    bool render_node = false;
    while (const gchar* name = g_dir_read_name(devices)) {
      render_node = render_node || g_str_has_prefix(name, "renderD");
    }
    g_dir_close(devices);
    if (render_node) return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
  }
  return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

}  // namespace

void apply_engine_settings(WebKitWebContext* context, WebKitSettings* settings) {
  // A single-page app: keep some memory cache for its own files, not a browser's worth.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  webkit_settings_set_hardware_acceleration_policy(settings, acceleration_policy());
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // For the key-transfer scanner; each request still passes the window's permission check.
  webkit_settings_set_enable_media_stream(settings, TRUE);
}

}  // namespace tapquarry::platform::gtk
