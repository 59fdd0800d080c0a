#pragma once
// Transport-free request and response: handlers see only these, never Beast types.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace devnet::http {

struct request {
    std::string method;       // upper case: GET, POST, HEAD, OPTIONS, ...
    std::string target;       // as received: path and query
    std::string path;         // percent-decoded path, no query
    std::string query;        // raw query text after '?', not decoded
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string remote_address;
    std::map<std::string, std::string> params;  // from ":name" segments of the route pattern

    // First header of that name (case-insensitive), if any.
    std::optional<std::string> header(std::string_view name) const;
    // Percent-decoded query value. A '+' stays '+': base64 payloads travel unencoded in queries.
    std::optional<std::string> query_param(std::string_view name) const;
};

struct response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool close_connection = false;

    response& set_header(std::string name, std::string value);
    std::optional<std::string> header(std::string_view name) const;

    static response json(int status, const nlohmann::json& value);
    // {"error": message}: the shape of every /api and admin error.
    static response error(int status, std::string_view message);
    static response html(int status, std::string body);
    static response text(int status, std::string body);
    static response empty(int status);
};

std::string_view status_reason(int status);

}  // namespace devnet::http
