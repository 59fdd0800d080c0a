/*
 * Parses request bodies as JSON and reads typed members from objects, each step returning a result
 * whose error names the problem. The text is first scanned for nesting depth, then parsed without
 * exceptions. Each member reader looks up one member and checks its type, treating null the same
 * as missing.
 */
#include "http/json_body.hpp"

#include <charconv>

namespace devnet::http {

// This is a case-insensitive prefix test: "Application/JSON; charset=utf-8" passes, and a missing
// header fails.
bool has_json_content_type(const request& req) {
    auto type = req.header("content-type");
    if (!type) return false;
    std::string lower;
    for (char c : *type) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower.rfind("application/json", 0) == 0;
}

namespace {

// Brackets outside strings are the structure of any text the parser would accept.
bool nested_deeper_than(std::string_view text, int limit) {
    // Counts opening brackets seen outside strings. A closing bracket at depth 0 is ignored, so
    // the depth never goes negative.
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        // Inside a string, a backslash makes the next character inert, so "\"[" adds no depth.
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 32, the 33rd nested opener returns true at once, without reading the
            // rest of the text.
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace

result<nlohmann::json> parse_json(std::string_view text) {
    if (nested_deeper_than(text, max_json_depth))
        return fail("JSON nested deeper than " + std::to_string(max_json_depth) + " levels");
    // The non-throwing parse marks bad input as a discarded value instead of raising an exception.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return fail("malformed JSON body");
    return value;
}

result<nlohmann::json> parse_json_object(std::string_view body) {
    auto value = parse_json(body);
    // A parse error is passed on unchanged.
    if (!value) return value;
    if (!value->is_object()) return fail("body must be a JSON object");
    return value;
}

result<std::string> string_member(const nlohmann::json& object, std::string_view name) {
    auto it = object.find(name);
    // A member present as null counts as missing.
    if (it == object.end() || it->is_null()) return fail("missing '" + std::string(name) + "'");
    if (!it->is_string()) return fail("'" + std::string(name) + "' must be a string");
    return it->get<std::string>();
}

result<std::optional<std::string>> optional_string_member(const nlohmann::json& object, std::string_view name) {
    auto it = object.find(name);
    // An absent or null member gives an empty optional. Only a present value that is not a string
    // is an error.
    if (it == object.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return fail("'" + std::string(name) + "' must be a string");
    return std::optional<std::string>{it->get<std::string>()};
}

result<std::int64_t> integer_member(const nlohmann::json& object, std::string_view name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return fail("missing '" + std::string(name) + "'");
    // Only integer JSON numbers pass. A literal such as 1.0 is a float to the parser and is
    // refused.
    if (!it->is_number_integer()) return fail("'" + std::string(name) + "' must be an integer");
    return it->get<std::int64_t>();
}

result<bool> bool_member(const nlohmann::json& object, std::string_view name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return fail("missing '" + std::string(name) + "'");
    if (!it->is_boolean()) return fail("'" + std::string(name) + "' must be true or false");
    return it->get<bool>();
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
    // A 64-bit value has at most twenty digits, so longer text is refused before parsing.
    // from_chars still rejects twenty-digit values above the maximum as out of range.
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Every character must be consumed as a digit: "12a" is refused, and so are "-1" and "+5",
    // since from_chars takes no sign for unsigned types.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

result<std::uint64_t> u64_member(const nlohmann::json& object, std::string_view name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return fail("missing '" + std::string(name) + "'");
    // A non-negative JSON integer is taken as is. A negative number or a float falls through to
    // the error below.
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_string()) {
        // A string goes through parse_u64. An empty or non-decimal string falls through to the
        // error.
        if (auto v = parse_u64(it->get_ref<const std::string&>())) return *v;
    }
    return fail("'" + std::string(name) + "' must be an unsigned integer as a decimal string");
}

}  // namespace devnet::http
