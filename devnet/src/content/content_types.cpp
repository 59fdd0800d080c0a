/*
 * Maps a served file's path to a Content-Type value by its extension, using a fixed table searched
 * in order. The path is cut to its last segment, the text after the last dot is lowered, and the
 * first entry with that key wins. A name with no dot, or an extension missing from the table, gets
 * application/octet-stream.
 */
#include "content/content_types.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace devnet::content {

std::string content_type_for(std::string_view path) {
    // The array size must equal the number of entries listed, and the keys are lower case so they
    // can match the lowered extension.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 32> types{{
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json; charset=utf-8"},
        {"webmanifest", "application/manifest+json"},
        {"map", "application/json; charset=utf-8"},
        {"txt", "text/plain; charset=utf-8"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"svg", "image/svg+xml"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"mp3", "audio/mpeg"},
        {"ogg", "audio/ogg"},
        {"wav", "audio/wav"},
        {"m4a", "audio/mp4"},
        {"flac", "audio/flac"},
        {"webm", "video/webm"},
        {"mp4", "video/mp4"},
        {"wasm", "application/wasm"},
        {"zip", "application/zip"},
        {"apk", "application/vnd.android.package-archive"},
        {"exe", "application/vnd.microsoft.portable-executable"},
        {"sig", "text/plain; charset=utf-8"},
        {"minisig", "text/plain; charset=utf-8"},
    }};
    // Cutting at the last slash first stops a dot in a directory name from being read as an
    // extension: "v1.2/app" has no extension.
    auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    // For "img/Logo.PNG" the extension is "PNG", lowered to "png", which gives image/png. A name
    // ending in a dot gives an empty extension, which matches nothing.
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [key, type] : types)
        if (key == ext) return std::string(type);
    return "application/octet-stream";
}

} // namespace devnet::content
