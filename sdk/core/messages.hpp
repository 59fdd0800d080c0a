#pragma once
// The byte strings that mining keys sign (devnet/PROTOCOL.md, "Signatures").
#include <cstdint>
#include <string_view>
#include <vector>

#include "sha256.hpp"

namespace quill {

// "tapquarry-session-v1:" sessionId ":" nonce ":" root (32 raw bytes)
std::vector<std::uint8_t> session_message(std::string_view session_id, std::string_view nonce, const sha256_digest& root);

// "tapquarry-claim-v1:" address ":" timestamp (decimal Unix ms, as sent)
std::vector<std::uint8_t> claim_message(std::string_view address, std::string_view timestamp);

// "tapquarry-start-v1:" address ":" appId ":" durationMs (decimal) ":" timestamp (decimal Unix ms, as sent)
std::vector<std::uint8_t> start_message(std::string_view address, std::string_view app_id, std::uint32_t duration_ms,
                                        std::string_view timestamp);

}  // namespace quill
