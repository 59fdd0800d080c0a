/*
 * Picks a MIME type for a served file. A known extension wins, found by binary search in a sorted
 * table. Otherwise the first 512 bytes are sniffed: first for magic numbers, then for HTML, SVG or
 * XML markup after any BOM and whitespace, and finally judged text or binary by their control
 * bytes.
 */
#include "assets/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace tapquarry::assets {
namespace {

// Extensions are matched lowercased and exactly. The static_assert enforces the order lower_bound
// needs, and the count in the type must change with the entries.
constexpr std::array<std::pair<std::string_view, std::string_view>, 27> by_extension{{
    {"avif", "image/avif"},
    {"css", "text/css"},
    {"gif", "image/gif"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"mjs", "text/javascript"},
    {"mp3", "audio/mpeg"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"otf", "font/otf"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"webmanifest", "application/manifest+json"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"xml", "application/xml"},
}};
static_assert(std::is_sorted(by_extension.begin(), by_extension.end()), "lookup is a binary search");

std::string lower_extension(std::string_view key) {
    const std::size_t slash = key.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // No dot, or only a leading one as in ".htaccess", means no extension; "a.tar.GZ" gives "gz".
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only text is folded, so prefix must already be lowercase.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool looks_binary(std::string_view head) {
    return std::any_of(head.begin(), head.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        // Tab, newline, carriage return, form feed and escape pass as text; any other byte below
        // 0x20, such as NUL, marks the head binary.
        return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B;
    });
}

}  // namespace

std::string_view sniff_content_type(std::string_view body) {
    const std::string_view head = body.substr(0, 512);
    if (head.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
    if (head.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return "image/gif";
    // WEBP sits at offset 8, so a head shorter than 12 bytes cannot match.
    if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") return "image/webp";
    // The explicit length is needed because the literal begins with a NUL byte.
    if (head.starts_with(std::string_view("\0asm", 4))) return "application/wasm";
    if (head.starts_with("wOF2")) return "font/woff2";
    if (head.starts_with("wOFF")) return "font/woff";
    if (head.starts_with("OggS")) return "audio/ogg";
    if (head.starts_with("ID3")) return "audio/mpeg";

    std::string_view text = head;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // An all-whitespace head gives npos; min clamps it so remove_prefix empties the view.
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n\f"), text.size()));
    if (starts_with_nocase(text, "<!doctype html") || starts_with_nocase(text, "<html")) return "text/html";
    if (starts_with_nocase(text, "<svg")) return "image/svg+xml";
    if (starts_with_nocase(text, "<?xml")) {
        // An XML prolog counts as SVG when "<svg" appears anywhere in the first 512 bytes.
        return text.find("<svg") != std::string_view::npos ? "image/svg+xml" : "application/xml";
    }
    return looks_binary(head) ? "application/octet-stream" : "text/plain";
}

std::string_view content_type_for(std::string_view key, std::string_view body) {
    const std::string ext = lower_extension(key);
    const auto it = std::lower_bound(by_extension.begin(), by_extension.end(), ext,
                                     [](const auto& entry, const std::string& e) { return entry.first < e; });
    if (it != by_extension.end() && it->first == ext) return it->second;
    return sniff_content_type(body);
}

}  // namespace tapquarry::assets
