/*
 * Assembles the exact byte strings that get signed by joining a versioned prefix and
 * colon-separated fields. Text fields are copied as given with no escaping or length prefix, and
 * the session root goes in as 32 raw bytes.
 */
#include "messages.hpp"

#include <string>

namespace quill {
namespace {

// Appends the characters of text one byte each.
void append(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

std::vector<std::uint8_t> session_message(std::string_view session_id, std::string_view nonce, const sha256_digest& root) {
    std::vector<std::uint8_t> out;
    append(out, "tapquarry-session-v1:");
    append(out, session_id);
    append(out, ":");
    append(out, nonce);
    append(out, ":");
    // The root is appended as raw digest bytes, not as hex, so this tail is always exactly 32
    // bytes.
    out.insert(out.end(), root.begin(), root.end());
    return out;
}

std::vector<std::uint8_t> claim_message(std::string_view address, std::string_view timestamp) {
    std::vector<std::uint8_t> out;
    append(out, "tapquarry-claim-v1:");
    append(out, address);
    append(out, ":");
    append(out, timestamp);
    return out;
}

std::vector<std::uint8_t> start_message(std::string_view address, std::string_view app_id, std::uint32_t duration_ms,
                                        std::string_view timestamp) {
    std::vector<std::uint8_t> out;
    append(out, "tapquarry-start-v1:");
    append(out, address);
    append(out, ":");
    append(out, app_id);
    append(out, ":");
    // std::to_string renders the duration in plain decimal with no padding, for example 30000. The
    // timestamp is kept exactly as the caller sent it.
    append(out, std::to_string(duration_ms));
    append(out, ":");
    append(out, timestamp);
    return out;
}

}  // namespace quill
