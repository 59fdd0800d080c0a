/*
 * Reads request bodies and query parameters into checked values, throwing api_error through
 * bad_input on the first failed check, so a handler never sees partial input. api_handler is the
 * outer layer: it runs a handler and turns a thrown api_error into a JSON error answer with that
 * error's status. The field readers share member, which treats a JSON null the same as a missing
 * key. The wallet readers share checked_wallet, which normalises the text before validating it.
 */
#include "api/input.hpp"

#include <charconv>
#include <cmath>

#include "chain/formats.hpp"
#include "http/json_body.hpp"

namespace devnet::api {
namespace {

using json = nlohmann::json;

// Returns a pointer into body, so it is valid only while body lives; it is null both for an absent
// key and for an explicit JSON null.
const json* member(const json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return nullptr;
    return &*it;
}

// Normalises first, so text that normalises to empty is reported as missing rather than as an
// invalid name.
std::string checked_wallet(const std::string& raw, const char* key) {
    std::string wallet = chain::normalise_wallet_name(raw);
    if (wallet.empty()) bad_input(std::string(key) + " is required");
    if (!chain::is_valid_wallet_name(wallet))
        bad_input(std::string(key) + " is not a valid wallet name (1-64 of a-z 0-9 . _ -)");
    return wallet;
}

} // namespace

// Only api_error is caught. An error without a code uses the plain error answer, while one with a
// code becomes {"error", "code"} with the same status.
http::handler api_handler(std::function<json(const http::request&)> fn) {
    return [fn = std::move(fn)](const http::request& req) {
        try {
            return http::response::json(200, fn(req));
        } catch (const api_error& e) {
            if (e.code.empty()) return http::response::error(e.status, e.what());
            return http::response::json(e.status, {{"error", e.what()}, {"code", e.code}});
        }
    };
}

// Checks run cheapest first: size (400), then content type (415), then parsing, whose error
// message is passed on to the client.
json read_json_body(const http::request& req) {
    if (req.body.size() > max_body_bytes) bad_input("request body too large (at most 16384 bytes)");
    if (!http::has_json_content_type(req)) throw api_error(415, "Content-Type must be application/json");
    auto body = http::parse_json_object(req.body);
    if (!body) bad_input(body.err().message);
    return *body;
}

std::string wallet_field(const json& body, const char* key) {
    const json* value = member(body, key);
    if (!value) bad_input(std::string(key) + " is required");
    if (!value->is_string()) bad_input(std::string(key) + " must be a string");
    return checked_wallet(value->get<std::string>(), key);
}

std::string wallet_query(const http::request& req, const char* key) {
    auto raw = req.query_param(key);
    if (!raw) bad_input(std::string(key) + " is required");
    return checked_wallet(*raw, key);
}

std::optional<std::string> optional_wallet_query(const http::request& req, const char* key) {
    auto raw = req.query_param(key);
    // A parameter that is absent, or that normalises to empty, counts as not given; any other text
    // must still be a valid name.
    if (!raw || chain::normalise_wallet_name(*raw).empty()) return std::nullopt;
    return checked_wallet(*raw, key);
}

std::optional<std::string> optional_address_field(const json& body, const char* key) {
    const json* value = member(body, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) bad_input(std::string(key) + " must be a string");
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    auto address = chain::normalise_address(text);
    if (!address) bad_input(std::string(key) + " must be \"0:\" followed by 64 hexadecimal digits");
    return address;
}

double number_field(const json& body, const char* key) {
    const json* value = member(body, key);
    if (!value) bad_input(std::string(key) + " is required");
    if (!value->is_number()) bad_input(std::string(key) + " must be a number");
    double number = value->get<double>();
    if (!std::isfinite(number)) bad_input(std::string(key) + " must be a finite number");
    return number;
}

std::int64_t count_field(const json& body, const char* key, std::int64_t max) {
    double number = number_field(body, key);
    if (number < 0) bad_input(std::string(key) + " must not be negative");
    // The fraction check follows the sign check: 3.5 fails here, while 1e3 passes and becomes
    // 1000.
    if (number != std::floor(number)) bad_input(std::string(key) + " must be a whole number");
    if (number > static_cast<double>(max)) bad_input(std::string(key) + " is too large");
    return static_cast<std::int64_t>(number);
}

std::optional<std::string> optional_text_field(const json& body, const char* key, std::size_t max_length) {
    const json* value = member(body, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) bad_input(std::string(key) + " must be a string");
    const auto& text = value->get_ref<const std::string&>();
    if (text.size() > max_length) bad_input(std::string(key) + " is too long");
    return text;
}

std::int64_t int_query(const http::request& req, const char* key, std::int64_t min, std::int64_t max,
                       std::int64_t fallback) {
    auto raw = req.query_param(key);
    if (!raw) return fallback;
    std::int64_t value = 0;
    // from_chars must consume the whole text, so "12abc", " 12" or "+12" are refused, and a value
    // outside int64 sets ec.
    auto [end, ec] = std::from_chars(raw->data(), raw->data() + raw->size(), value);
    if (ec != std::errc{} || end != raw->data() + raw->size() || value < min || value > max)
        bad_input(std::string(key) + " must be a whole number from " + std::to_string(min) + " to " +
                  std::to_string(max));
    return value;
}

double hours_json(std::int64_t micro_hours) {
    return static_cast<double>(micro_hours) / static_cast<double>(micro_per_hour);
}

// Rounds to the nearest micro-hour: 1.5 gives 1,500,000 and 0.0000004 gives 0.
std::int64_t to_micro_hours(double hours) { return std::llround(hours * static_cast<double>(micro_per_hour)); }

} // namespace devnet::api
