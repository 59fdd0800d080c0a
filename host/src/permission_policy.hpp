#pragma once
// Which of the page's permission requests the host grants: the camera (without the microphone) for
// our own page only (the key-transfer scanner), nothing else for anyone.
#include <string>
#include <string_view>

namespace tapquarry {

enum class permission_kind { camera, microphone, camera_and_microphone, screen_capture, other };

struct permission_decision {
  bool allowed;
  std::string log_line;
};

// page_uri is the top frame's address. Frames of other origins cannot ask for capture at all:
// the engine's permissions policy keeps camera and microphone to the top frame's origin.
permission_decision decide_permission(permission_kind kind, std::string_view page_uri);

}  // namespace tapquarry
