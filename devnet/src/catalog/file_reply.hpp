// Answers for file content with single byte ranges (206, or 416 when unsatisfiable). HEAD is left to
// the dispatcher, which keeps Content-Length and drops the body (a streamed one is then never read).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "http/message.hpp"

namespace devnet::catalog {

struct byte_range {
    std::uint64_t first = 0;
    std::uint64_t last = 0; // inclusive
};

enum class range_kind { whole, partial, unsatisfiable };

// One "bytes=" range; anything else (other units, several ranges, malformed text) is ignored and the
// whole file is sent, as HTTP allows.
range_kind parse_range(std::string_view header, std::uint64_t size, byte_range& out);

http::response file_reply(const http::request& req, std::string_view data, const std::string& content_type);
// The same for content streamed from `source`: only the bytes sent are ever read.
http::response file_reply(const http::request& req, std::shared_ptr<const http::body_source> source,
                          const std::string& content_type);

} // namespace devnet::catalog
