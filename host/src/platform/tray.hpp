#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tapquarry::platform {

struct menu_entry {
  std::string id;  // empty for a separator
  std::string text;
  bool enabled = true;
  bool separator = false;
};

struct tray_settings {
  std::string identifier;
  std::string icon_path;                          // tried first
  std::span<const unsigned char> fallback_icon;   // PNG bytes, used when icon_path cannot be read
  std::string tooltip;
  std::vector<menu_entry> menu;
  std::function<void(std::string_view entry_id)> on_menu;
  std::function<void()> on_double_click;
};

// Keeps the tray icon alive; dropping it removes the icon.
class tray {
 public:
  virtual ~tray() = default;
  // Which image the icon shows (the file itself or the fallback), for diagnostics and tests.
  virtual std::string icon_source() const = 0;
  // Whether the desktop has a tray host that shows the icon (a StatusNotifier watcher); without
  // one the icon, and its "Show" entry, are nowhere to be seen.
  virtual bool has_host() const = 0;
};

}  // namespace tapquarry::platform
