/*
 * Turns a request path into a source key. The query and fragment are cut, one trailing slash is
 * dropped, escapes are decoded and invalid UTF-8 is replaced. Then the key itself, the key plus
 * .html and the key plus /index.html are tried before /index.html. Candidates with dot segments or
 * a NUL byte go straight to that fallback.
 */
#include "assets/resolve_path.hpp"

#include <array>

namespace tapquarry::assets {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Appends `in` to `out`, replacing each maximal subpart of an ill-formed sequence
// (Unicode 15, table 3-7) with U+FFFD.
void append_sanitized_utf8(std::string_view in, std::string& out) {
    std::size_t i = 0;
    while (i < in.size()) {
        const auto lead = static_cast<unsigned char>(in[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // Leads C0, C1, F5..FF and stray continuation bytes get length 0, each becoming one
        // U+FFFD.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // Only the first continuation byte has a narrowed range: E0 80 80, an overlong form,
            // fails there.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        }
        if (length == 0) {
            out.append(replacement_character);
            ++i;
            continue;
        }
        std::size_t taken = 1;
        while (taken < length && i + taken < in.size()) {
            const auto c = static_cast<unsigned char>(in[i + taken]);
            const unsigned char lo = taken == 1 ? low : 0x80;
            const unsigned char hi = taken == 1 ? high : 0xBF;
            if (c < lo || c > hi) break;
            ++taken;
        }
        // A short or broken sequence is replaced by one U+FFFD for the bytes accepted, and the
        // breaking byte is reread as a lead: E2 82 41 gives U+FFFD then "A".
        if (taken == length) {
            out.append(in.substr(i, length));
        } else {
            out.append(replacement_character);
        }
        i += taken;
    }
}

// True when a path segment is "." or "..". Packed keys never hold such segments, so a candidate
// with one can only fall through to the start page; checking it here keeps that true for any source.
bool has_dot_segment(std::string_view path) {
    std::size_t start = 0;
    // Using <= also checks the last segment, which is empty after a trailing slash.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "." || segment == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string percent_decode(std::string_view path) {
    std::string bytes;
    bytes.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Both hex digits must exist: "%41" becomes "A", while "%2" at the end or "%zz" is copied
        // unchanged.
        if (path[i] == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 && hex_value(path[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2])));
            i += 2;
        } else {
            bytes.push_back(path[i]);
        }
    }
    std::string out;
    out.reserve(bytes.size());
    // Sanitizing after decoding keeps escapes like %C3%A9 that form valid UTF-8, while a lone %FF
    // becomes U+FFFD.
    append_sanitized_utf8(bytes, out);
    return out;
}

std::string_view strip_query_and_fragment(std::string_view request_path) {
    return request_path.substr(0, request_path.find_first_of("?#"));
}

std::optional<std::string> resolve_key(const AssetSource& source, std::string_view request_path) {
    std::string_view path = strip_query_and_fragment(request_path);
    // "/guide/" tries "/guide", "/guide.html", then "/guide/index.html".
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const std::string decoded = percent_decode(path);

    std::string candidate;
    if (decoded.empty()) {
        candidate = "index.html";
    } else {
        candidate = decoded.front() == '/' ? decoded.substr(1) : decoded;
    }

    if (!has_dot_segment(candidate) && candidate.find('\0') == std::string::npos) {
        const std::array<std::string, 3> keys{"/" + candidate, "/" + candidate + ".html", "/" + candidate + "/index.html"};
        for (const auto& key : keys) {
            if (source.contains(key)) return key;
        }
    }
    // Any miss, including a rejected candidate, ends here, so unknown paths still get the start
    // page.
    if (source.contains("/index.html")) return std::string("/index.html");
    return std::nullopt;
}

}  // namespace tapquarry::assets
