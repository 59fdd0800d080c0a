/*
 * Header and query lookups on requests, plus the response builders the handlers use. Header names
 * compare without regard to case. set_header replaces the first header with the same name in
 * place, keeping the order, and appends otherwise. The JSON and HTML builders mark answers
 * no-store; the text and empty builders set no cache header.
 */
#include "http/message.hpp"

#include <algorithm>
#include <cctype>

#include "http/url.hpp"

namespace devnet::http {
namespace {

// Compares lengths first, then lowers both sides byte by byte, so "Content-Type" equals
// "content-type".
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<std::string> request::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // If a name repeats, the first matching header wins.
        if (iequals(key, name)) return value;
    }
    return std::nullopt;
}

std::optional<std::string> request::query_param(std::string_view name) const {
    // The query string is parsed again on each call. The first pair whose key matches exactly,
    // with case counting, wins.
    for (auto& [key, value] : parse_query(query, false)) {
        if (key == name) return value;
    }
    return std::nullopt;
}

response& response::set_header(std::string name, std::string value) {
    for (auto& [key, existing] : headers) {
        // Only the first header with the same name is replaced, and its existing spelling of the
        // name is kept.
        if (iequals(key, name)) {
            existing = std::move(value);
            return *this;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

void response::drop_body_for_head() {
    // The length is recorded before the body is cleared, so a HEAD answer still reports the full
    // body's content_length(). A Content-Length already set is left alone.
    if (!header("content-length")) set_header("Content-Length", std::to_string(content_length()));
    body.clear();
    streamed.reset();
}

std::optional<std::string> response::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name)) return value;
    }
    return std::nullopt;
}

response response::json(int status, const nlohmann::json& value) {
    response r;
    r.status = status;
    // The replace handler swaps invalid UTF-8 in strings for a substitute rather than throwing
    // while the value is written out.
    r.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    r.set_header("Content-Type", "application/json; charset=utf-8");
    r.set_header("Cache-Control", "no-store");
    return r;
}

response response::error(int status, std::string_view message) {
    // Every JSON error body has the shape {"error": message}.
    return json(status, nlohmann::json{{"error", message}});
}

response response::html(int status, std::string body) {
    response r;
    r.status = status;
    r.body = std::move(body);
    r.set_header("Content-Type", "text/html; charset=utf-8");
    r.set_header("Cache-Control", "no-store");
    return r;
}

response response::text(int status, std::string body) {
    response r;
    r.status = status;
    r.body = std::move(body);
    r.set_header("Content-Type", "text/plain; charset=utf-8");
    return r;
}

response response::empty(int status) {
    response r;
    r.status = status;
    return r;
}

std::string_view status_reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 413: return "Payload Too Large";
        case 415: return "Unsupported Media Type";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        // Codes not listed here get the generic reason phrase "Status".
        default: return "Status";
    }
}

}  // namespace devnet::http
