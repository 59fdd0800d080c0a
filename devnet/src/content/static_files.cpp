/*
 * Reads a file below a root directory from a URL-style relative path and wraps it as a 200 answer.
 * The path is rebuilt one segment at a time: root slashes, empty segments and "." segments are
 * dropped, and any ".." refuses the whole request. Only regular files are read, in binary mode.
 * Every failure comes back as an empty optional.
 */
#include "content/static_files.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/content_types.hpp"

namespace devnet::content {
namespace fs = std::filesystem;

std::optional<std::string> read_file_under(const std::string& root, std::string_view relative) {
    if (root.empty()) return std::nullopt;
    if (relative.find('\\') != std::string_view::npos || relative.find('\0') != std::string_view::npos)
        return std::nullopt;
    fs::path rel;
    for (const auto& part : fs::path(std::string(relative))) {
        auto p = part.string();
        // Skipping the leading "/" keeps "/app.js" relative, so the join below stays under root
        // instead of replacing it.
        if (p == "/" || p.empty() || p == ".") continue;
        if (p == "..") return std::nullopt;
        rel /= part;
    }
    // A path made only of slashes or "." names no file, so it is refused rather than resolving to
    // root itself.
    if (rel.empty()) return std::nullopt;
    std::error_code ec;
    auto full = fs::path(root) / rel;
    // With the error_code overload, a missing or unreadable path yields false instead of throwing.
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

std::optional<http::response> file_response(const std::string& root, std::string_view relative) {
    auto data = read_file_under(root, relative);
    if (!data) return std::nullopt;
    http::response res;
    res.status = 200;
    res.body = std::move(*data);
    // The type comes from the requested path, not from the file's bytes.
    res.set_header("Content-Type", content_type_for(relative));
    res.set_header("X-Content-Type-Options", "nosniff");
    return res;
}

}  // namespace devnet::content
