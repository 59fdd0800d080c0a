#pragma once
// Reading JSON request bodies with errors that name the problem.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "http/message.hpp"

namespace devnet::http {

bool has_json_content_type(const request& req);

// Request values are a few levels deep. Refusing deeper text up front keeps every recursive walk of a
// parsed value (copies, dumps, comparisons) short, whatever a client sends.
constexpr int max_json_depth = 32;

// Any JSON value ("malformed JSON body" / "JSON nested deeper than 32 levels").
result<nlohmann::json> parse_json(std::string_view text);

// The body as a JSON object ("body must be a JSON object" / "malformed JSON: ...").
result<nlohmann::json> parse_json_object(std::string_view body);

// Members of a JSON object; the error names the member and the expected type.
result<std::string> string_member(const nlohmann::json& object, std::string_view name);
result<std::optional<std::string>> optional_string_member(const nlohmann::json& object, std::string_view name);
result<std::int64_t> integer_member(const nlohmann::json& object, std::string_view name);
result<bool> bool_member(const nlohmann::json& object, std::string_view name);
// An unsigned 64-bit value sent as a decimal string (a JSON integer is accepted too).
result<std::uint64_t> u64_member(const nlohmann::json& object, std::string_view name);

std::optional<std::uint64_t> parse_u64(std::string_view text);

}  // namespace devnet::http
