#pragma once
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "../navigation_policy.hpp"
#include "web_view.hpp"

namespace tapquarry::platform {

// A script run at document start in the top frame of documents under window_settings::page_origin;
// in the page's own script world when world is empty.
struct page_script {
  std::string source;
  std::string world;
};

struct window_settings {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool centred = true;
  bool resizable = true;
  bool visible = true;
  bool focused = true;
  bool decorations = true;
  std::string start_uri;

  // Web view profile
  std::string app_identifier;
  std::string private_scheme;
  content_source serve;
  std::string page_origin;  // e.g. "tapquarry://app/"
  std::vector<page_script> page_scripts;
  std::string bridge_world;  // the script world in which the bridge channel exists
  bool developer_extras = true;
  std::span<const unsigned char> icon_png;
};

struct window_hooks {
  // Close request from the window system; the host hides instead, so the backend never closes.
  std::function<void()> on_close_requested;
  bridge_handler on_bridge_call;
  // The main frame committed a new document at this address.
  std::function<void(std::string_view uri)> on_page_loaded;
  std::function<navigation_verdict(navigation_kind kind, std::string_view uri)> on_navigation;
};

class window {
 public:
  virtual ~window() = default;
  virtual const std::string& label() const = 0;
  // Each returns false on failure; callers ignore failures.
  virtual bool show() = 0;
  virtual bool hide() = 0;
  // Gives focus to a visible window; a minimised one stays minimised.
  virtual bool focus() = 0;
  virtual bool unminimize() = 0;
  virtual bool minimize() = 0;
  virtual web_view& view() = 0;
};

}  // namespace tapquarry::platform
