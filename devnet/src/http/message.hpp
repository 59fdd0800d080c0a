#pragma once
// Transport-free request and response: handlers see only these, never Beast types.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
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

// Bytes a response sends from where they already are (a file, a buffer that outlives the answer),
// read a chunk at a time as the client takes them, so that a large reply is never copied whole.
class body_source {
public:
    virtual ~body_source() = default;
    virtual std::uint64_t size() const = 0;
    // Copies up to `count` bytes from `offset` into `out`; how many (0 past the end or on a read error).
    virtual std::size_t read(std::uint64_t offset, char* out, std::size_t count) const = 0;
};

// The part [first, first + length) of a source.
struct streamed_body {
    std::shared_ptr<const body_source> source;
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};

struct response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::optional<streamed_body> streamed;  // sent instead of `body` when set
    bool close_connection = false;

    std::uint64_t content_length() const { return streamed ? streamed->length : body.size(); }
    // What a HEAD answer keeps: the status and headers, with the Content-Length the body would have had.
    void drop_body_for_head();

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
