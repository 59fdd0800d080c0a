// Feeds arbitrary text to devnet's request layer: URL decoding, query parsing, JSON bodies and
// their members, and Range headers. Input: "<selector byte><text>".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalog/file_reply.hpp"
#include "http/json_body.hpp"
#include "http/url.hpp"

using namespace devnet;

// Every input goes through each reader whole. Only two properties can abort: the percent-decoding
// round trip and a partial byte range that falls outside the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    // The round trip is checked only on the pass where plus_is_space is false. Both passes still
    // feed the same text to parse_query.
    for (bool plus_is_space : {false, true}) {
        if (auto decoded = http::percent_decode(text, plus_is_space); decoded && !plus_is_space) {
            // What is encoded decodes back to itself.
            if (http::percent_decode(http::percent_encode(*decoded)) != decoded) std::abort();
        }
        (void)http::parse_query(text, plus_is_space);
    }
    http::request req;
    req.target = "/x?" + std::string(text);
    req.query = std::string(text);
    (void)req.query_param("payload");

    // The member readers run only on text that parsed as a JSON object. Each is called for its
    // handling of missing or mistyped members, and every result is discarded.
    if (auto body = http::parse_json_object(text)) {
        (void)http::string_member(*body, "name");
        (void)http::optional_string_member(*body, "name");
        (void)http::integer_member(*body, "durationMs");
        (void)http::bool_member(*body, "flag");
        (void)http::u64_member(*body, "t");
    }
    (void)http::parse_u64(text);

    // Sizes 0, 1, 1000 and the largest uint64 cover an empty file, a one-byte file and arithmetic
    // at the top of the range. A partial answer must satisfy first <= last < file_size, so with
    // size 0 no partial range can pass.
    for (std::uint64_t file_size : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1000}, ~std::uint64_t{0}}) {
        catalog::byte_range range;
        if (catalog::parse_range(text, file_size, range) == catalog::range_kind::partial &&
            (range.first > range.last || range.last >= file_size))
            std::abort();
    }
    return 0;
}
