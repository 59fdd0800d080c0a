#pragma once
// The wallet link service's pages. Everything taken from a request is escaped before it is shown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wallet/link_envelope.hpp"

namespace devnet::wallet {

std::string html_escape(std::string_view text);
std::string format_utc(std::int64_t unix_seconds);
// Short form of a public key for people to compare: the first 8 bytes of its SHA-256, grouped.
std::string key_fingerprint(std::string_view public_key_hex);

std::string refusal_page(std::string_view title, std::string_view message);

struct confirm_view {
    const link_request& link;
    std::string wallet_name;
    std::string payload;  // echoed into the form, bound to token
    std::string token;
    std::optional<std::string> replaced_key;  // the key registered for this app until now
};
std::string confirm_page(const confirm_view& view);

std::string registered_page(const link_request& link, std::string_view wallet_name);

}  // namespace devnet::wallet
