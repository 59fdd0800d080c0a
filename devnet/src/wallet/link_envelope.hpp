#pragma once
// The signed deep link that asks the wallet to register a mining key: base64 of the outer JSON
// {data, expire_at, signature}, where data is base64 of {app_id, public, user_id, username}.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace devnet::wallet {

struct link_request {
    std::string app_id;      // normalised "0x" + 64 hex
    std::string public_key;  // normalised 64 hex
    std::string user_id;
    std::string username;    // as the link carries it
    std::int64_t expire_at = 0;  // Unix s
    std::string signature;   // HMAC keyed with the mining secret: not verifiable here
};

// The payload as it arrived in the query (already percent-decoded); '+' must still be '+'.
// Errors are texts for the person who opened the link.
result<link_request> decode_link_payload(std::string_view payload);

// Base64 has no spaces: a space can only be a '+' that something decoded as form data.
std::string repair_payload(std::string_view payload);

}  // namespace devnet::wallet
