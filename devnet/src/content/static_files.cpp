#include "content/static_files.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace devnet::content {
namespace fs = std::filesystem;

std::string content_type_for(std::string_view path) {
    auto dot = path.rfind('.');
    auto ext = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    if (ext == "html") return "text/html; charset=utf-8";
    if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
    if (ext == "css") return "text/css; charset=utf-8";
    if (ext == "json" || ext == "map") return "application/json";
    if (ext == "webmanifest") return "application/manifest+json";
    if (ext == "wasm") return "application/wasm";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "webp") return "image/webp";
    if (ext == "ico") return "image/x-icon";
    if (ext == "woff2") return "font/woff2";
    if (ext == "woff") return "font/woff";
    if (ext == "mp3") return "audio/mpeg";
    if (ext == "ogg") return "audio/ogg";
    if (ext == "wav") return "audio/wav";
    if (ext == "txt") return "text/plain; charset=utf-8";
    if (ext == "zip") return "application/zip";
    return "application/octet-stream";
}

std::optional<std::string> read_file_under(const std::string& root, std::string_view relative) {
    if (root.empty()) return std::nullopt;
    if (relative.find('\\') != std::string_view::npos || relative.find('\0') != std::string_view::npos)
        return std::nullopt;
    fs::path rel;
    for (const auto& part : fs::path(std::string(relative))) {
        auto p = part.string();
        if (p == "/" || p.empty() || p == ".") continue;
        if (p == "..") return std::nullopt;
        rel /= part;
    }
    if (rel.empty()) return std::nullopt;
    std::error_code ec;
    auto full = fs::path(root) / rel;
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
    res.set_header("Content-Type", content_type_for(relative));
    res.set_header("X-Content-Type-Options", "nosniff");
    return res;
}

}  // namespace devnet::content
