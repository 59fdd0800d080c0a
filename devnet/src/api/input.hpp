// Reading and checking client input for the API. A failed check throws api_error, which api_handler
// turns into a JSON error answer before anything has been changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "http/router.hpp"

namespace devnet::api {

struct api_error : std::runtime_error {
    int status;
    std::string code; // machine-readable reason, sent as "code" when present
    api_error(int status_code, const std::string& message, std::string reason = {})
        : std::runtime_error(message), status(status_code), code(std::move(reason)) {}
};

[[noreturn]] inline void bad_input(const std::string& message) { throw api_error(400, message); }

inline constexpr std::size_t max_body_bytes = 16 * 1024;
inline constexpr std::int64_t micro_per_hour = 1'000'000;

// Wraps a JSON-producing handler: api_error becomes {"error": ...} (and "code") with its status.
http::handler api_handler(std::function<nlohmann::json(const http::request&)> fn);

// The JSON object of a POST body (Content-Type application/json, at most max_body_bytes).
nlohmann::json read_json_body(const http::request& req);

// Wallet names are trimmed and lower-cased, then must be a valid network wallet name.
std::string wallet_field(const nlohmann::json& body, const char* key);
std::string wallet_query(const http::request& req, const char* key);
std::optional<std::string> optional_wallet_query(const http::request& req, const char* key);
// "0:" and 64 hexadecimal digits, in lower case; absent or empty text is nullopt.
std::optional<std::string> optional_address_field(const nlohmann::json& body, const char* key);
// A finite JSON number (booleans and numeric strings are refused).
double number_field(const nlohmann::json& body, const char* key);
// A whole number from 0 to max (a JSON number without fraction).
std::int64_t count_field(const nlohmann::json& body, const char* key, std::int64_t max);
std::optional<std::string> optional_text_field(const nlohmann::json& body, const char* key, std::size_t max_length);
// A decimal integer query value within [min, max], or fallback when absent.
std::int64_t int_query(const http::request& req, const char* key, std::int64_t min, std::int64_t max,
                       std::int64_t fallback);

// Hours travel as JSON numbers; kept as integer micro-hours, so six decimals are exact.
double hours_json(std::int64_t micro_hours);
std::int64_t to_micro_hours(double hours);

} // namespace devnet::api
