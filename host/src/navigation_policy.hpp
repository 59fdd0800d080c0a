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
  // The page asks for a new window (target "_blank" clicked past the link rules, window.open). No
  // window opens: the app's own links reach the link opener through the link rules before this,
  // and a game frame's "_blank" links arrive here and go to the link opener too.
  new_window,
};

enum class navigation_verdict { allow, open_in_browser, refuse };

navigation_verdict decide_navigation(navigation_kind kind, std::string_view uri);

}  // namespace tapquarry
