/*
 * Decides whether a bridge call may run. The frame must be a top frame on the private origin, and
 * the token must equal the current one made by make_bridge_token.
 */
#include "caller_policy.hpp"

#include <random>

namespace tapquarry {

bool is_private_origin(std::string_view uri) {
  return uri.substr(0, private_origin_prefix.size()) == private_origin_prefix;
}

namespace {
// Every byte is compared without stopping at the first difference, so the time taken does not
// depend on where the tokens differ; two empty tokens never match.
bool same_token(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) {
    return false;
  }
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}
}  // namespace

caller_verdict check_caller(const caller_frame& frame, std::string_view token,
                            std::string_view expected_token) {
  if (!frame.top || !is_private_origin(frame.url)) {
    return caller_verdict::foreign_frame;
  }
  if (!same_token(token, expected_token)) {
    return caller_verdict::wrong_token;
  }
  return caller_verdict::trusted;
}

std::string make_bridge_token() {
  std::random_device device;  // getrandom() on Linux
  static constexpr char digits[] = "0123456789abcdef";
  std::string token;
  // Four 32-bit draws, each written as eight hex digits from its lowest nibble up, give 32 digits;
  // a draw of 0x1A starts with "a1".
  for (int word = 0; word < 4; ++word) {
    auto bits = static_cast<std::uint32_t>(device());
    for (int nibble = 0; nibble < 8; ++nibble) {
      token.push_back(digits[(bits >> (nibble * 4)) & 0xF]);
    }
  }
  return token;
}

}  // namespace tapquarry
