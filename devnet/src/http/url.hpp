#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devnet::http {

// %XX decoding; a malformed escape makes the whole text invalid. '+' is kept unless plus_is_space.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space = false);

// "a=1&b=2" split into pairs, each decoded (application/x-www-form-urlencoded when plus_is_space).
// Pairs whose escapes are malformed are dropped.
std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query, bool plus_is_space);

std::string percent_encode(std::string_view text);

}  // namespace devnet::http
