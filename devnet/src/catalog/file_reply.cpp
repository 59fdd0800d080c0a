/*
 * Builds HTTP replies for file content that honour a single Range header. parse_range interprets
 * the header, and reply_range sets status and headers from the result. The two file_reply
 * overloads then either copy the chosen slice into the body or pass a source, offset and length to
 * the streamer.
 */
#include "catalog/file_reply.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace devnet::catalog {
namespace {

// The whole text must be digits that fit in 64 bits; a sign, a space or an overflow gives nullopt.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Only `text` is lowered, so `prefix` must already be lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

} // namespace

range_kind parse_range(std::string_view header, std::uint64_t size, byte_range& out) {
    while (!header.empty() && header.front() == ' ') header.remove_prefix(1);
    if (!starts_with_nocase(header, "bytes=")) return range_kind::whole;
    std::string_view spec = header.substr(6);
    while (!spec.empty() && spec.back() == ' ') spec.remove_suffix(1);
    if (spec.find(',') != std::string_view::npos) return range_kind::whole;
    auto dash = spec.find('-');
    if (dash == std::string_view::npos) return range_kind::whole;
    std::string_view first_text = spec.substr(0, dash);
    std::string_view last_text = spec.substr(dash + 1);
    // With size 1000, "bytes=-300" gives 700-999, and "bytes=-5000" gives the whole file as 0-999.
    // "-0", or any suffix on an empty file, is unsatisfiable.
    if (first_text.empty()) { // suffix: the last n bytes
        auto n = parse_number(last_text);
        if (!n) return range_kind::whole;
        if (*n == 0 || size == 0) return range_kind::unsatisfiable;
        out.first = size - std::min(*n, size);
        out.last = size - 1;
        return range_kind::partial;
    }
    auto first = parse_number(first_text);
    if (!first) return range_kind::whole;
    // An open end, as in "bytes=200-", runs to the last byte. A stated end past it is clamped, so
    // "bytes=200-5000" on 1000 bytes gives 200-999.
    std::uint64_t last = size == 0 ? 0 : size - 1;
    if (!last_text.empty()) {
        auto requested = parse_number(last_text);
        // A reversed range such as "bytes=500-100" is ignored, not refused.
        if (!requested || *requested < *first) return range_kind::whole;
        last = std::min(*requested, last);
    }
    // A start at or past the end answers 416; on an empty file, even "bytes=0-" does.
    if (*first >= size) return range_kind::unsatisfiable;
    out.first = *first;
    out.last = last;
    return range_kind::partial;
}

namespace {

// The headers and status of a reply for `size` bytes; the range to send, or nothing for a 416.
std::optional<byte_range> reply_range(const http::request& req, std::uint64_t size, const std::string& content_type,
                                      http::response& res) {
    res.set_header("Content-Type", content_type);
    res.set_header("Accept-Ranges", "bytes");
    byte_range range{0, size == 0 ? 0 : size - 1};
    auto range_header = req.header("range");
    if (!range_header) return range;
    switch (parse_range(*range_header, size, range)) {
    // Returns a fresh full range rather than relying on what parse_range left in `range`.
    case range_kind::whole: return byte_range{0, size == 0 ? 0 : size - 1};
    case range_kind::unsatisfiable:
        // Replaces the whole response built so far, including the headers set above.
        res = http::response::error(416, "requested range not satisfiable");
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return std::nullopt;
    case range_kind::partial:
        res.status = 206;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" + std::to_string(size));
        return range;
    }
    return range;
}

std::uint64_t range_length(const byte_range& range, std::uint64_t size) {
    // An empty file keeps range {0, 0}, which would otherwise count as one byte.
    return size == 0 ? 0 : range.last - range.first + 1;
}

} // namespace

http::response file_reply(const http::request& req, std::string_view data, const std::string& content_type) {
    http::response res;
    auto range = reply_range(req, data.size(), content_type, res);
    // After a 416, no slice is copied and the error body stays.
    if (range) res.body.assign(data.substr(range->first, range_length(*range, data.size())));
    return res;
}

http::response file_reply(const http::request& req, std::shared_ptr<const http::body_source> source,
                          const std::string& content_type) {
    http::response res;
    std::uint64_t size = source->size();
    auto range = reply_range(req, size, content_type, res);
    // Nothing is read here; the streamer later reads only this offset and length from the source.
    if (range) res.streamed = http::streamed_body{std::move(source), range->first, range_length(*range, size)};
    return res;
}

} // namespace devnet::catalog
