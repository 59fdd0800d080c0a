#pragma once
// Shapes of the network's identifiers, and the addresses devnet derives from wallet names.
#include <optional>
#include <string>
#include <string_view>

namespace devnet::chain {

// Wallet names are compared trimmed and in lower case.
std::string normalise_wallet_name(std::string_view name);
// Names a new wallet may have: 1-64 of a-z 0-9 . _ -, starting with a letter or digit.
bool is_valid_wallet_name(std::string_view normalised);

// "0:" + 64 hex digits, returned in lower case.
std::optional<std::string> normalise_address(std::string_view text);
// 64 hex digits, lower case.
std::optional<std::string> normalise_public_key(std::string_view text);
// "0x" + 64 hex digits, lower case.
std::optional<std::string> normalise_app_id(std::string_view text);

// Deterministic per wallet name, so that a fresh devnet gives every wallet the same addresses.
std::string derive_miner_address(std::string_view wallet_name);
std::string derive_wallet_address(std::string_view wallet_name);

}  // namespace devnet::chain
