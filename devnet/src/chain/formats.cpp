/*
 * Validates and canonicalises identifiers, and derives addresses from wallet names. Addresses,
 * public keys and app ids share prefixed_hex, which checks an exact length, a prefix and the hex
 * digits, then returns the whole text in lower case. Derived addresses are "0:" plus the hex
 * SHA-256 of a tagged wallet name.
 */
#include "chain/formats.hpp"

#include <cctype>

#include "chain/crypto.hpp"

namespace devnet::chain {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> prefixed_hex(std::string_view text, std::string_view prefix, std::size_t digits) {
    // The prefix is compared case-insensitively, so "0X" is accepted for an app id and comes back
    // as "0x".
    if (text.size() != prefix.size() + digits) return std::nullopt;
    auto head = lower(text.substr(0, prefix.size()));
    if (head != prefix || !is_hex(text.substr(prefix.size()), digits)) return std::nullopt;
    return lower(text);
}

}  // namespace

std::string normalise_wallet_name(std::string_view name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    return lower(name);
}

bool is_valid_wallet_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    if (!std::isalnum(static_cast<unsigned char>(name.front()))) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> normalise_address(std::string_view text) { return prefixed_hex(text, "0:", 64); }

std::optional<std::string> normalise_public_key(std::string_view text) { return prefixed_hex(text, "", 64); }

std::optional<std::string> normalise_app_id(std::string_view text) { return prefixed_hex(text, "0x", 64); }

std::string derive_miner_address(std::string_view wallet_name) {
    // The tag keeps a wallet's miner and wallet addresses apart: the same name hashes to two
    // different values.
    return "0:" + to_hex(sha256("tapquarry-devnet:miner:" + std::string(wallet_name)));
}

std::string derive_wallet_address(std::string_view wallet_name) {
    return "0:" + to_hex(sha256("tapquarry-devnet:wallet:" + std::string(wallet_name)));
}

}  // namespace devnet::chain
