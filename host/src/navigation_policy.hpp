#pragma once
// Where the web view may go. The main frame stays on the private origin: the bridge and the link
// scripts exist only there. Frames inside the app may load web pages (game frames come from the
// server's origin); they never get the bridge, whatever they load.
#include <string_view>

namespace tapquarry {

enum class navigation_kind {
  // A document is about to replace the main frame's page (its response has arrived).
  main_frame_document,
  // Any frame starts loading an address; which frame is not known at this point.
  frame_navigation,
  // The page asks for a new window (target "_blank" clicked past the link rules, window.open).
  // The web view opens none: the link rules already hand the clicks meant for the browser to the
  // link opener, and a middle click is left to the web view, which ignores it.
  new_window,
};

enum class navigation_verdict { allow, open_in_browser, refuse };

navigation_verdict decide_navigation(navigation_kind kind, std::string_view uri);

}  // namespace tapquarry
