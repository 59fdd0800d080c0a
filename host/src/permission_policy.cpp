#include "permission_policy.hpp"

#include "caller_policy.hpp"

namespace tapquarry {

namespace {

std::string_view kind_name(permission_kind kind) {
  switch (kind) {
    case permission_kind::camera:
      return "camera";
    case permission_kind::microphone:
      return "microphone";
    case permission_kind::camera_and_microphone:
      return "camera+microphone";
    case permission_kind::screen_capture:
      return "screen capture";
    case permission_kind::other:
      break;
  }
  return "other";
}

// The key-transfer scanner asks for video only: a request that includes the microphone is not ours.
bool is_what_our_page_asks(permission_kind kind) { return kind == permission_kind::camera; }

// Addresses come from pages; keep the log to one printable line.
std::string printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 200)) out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  return out;
}

}  // namespace

permission_decision decide_permission(permission_kind kind, std::string_view page_uri) {
  const bool allowed = is_what_our_page_asks(kind) && is_private_origin(page_uri);
  std::string line = "[deskapp] permission ";
  line += kind_name(kind);
  line += allowed ? " allowed for " : " denied for ";
  line += printable(page_uri);
  return {allowed, std::move(line)};
}

}  // namespace tapquarry
