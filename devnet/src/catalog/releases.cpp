/*
 * Reads the published release files from one directory on each call. version_info copies five
 * required string fields out of the version document and drops any others, desktop_manifest
 * returns the desktop manifest whole once its shape checks out, and download maps a requested file
 * name to a path in the downloads folder. Nothing is cached, and the shelf holds only the
 * directory path.
 */
#include "catalog/releases.hpp"

#include <algorithm>
#include <cctype>

#include "catalog/disk_files.hpp"

namespace devnet::catalog {

release_shelf::release_shelf(std::filesystem::path dir) : dir_(std::move(dir)) {}

std::optional<nlohmann::json> release_shelf::version_info(std::string& problem) const {
    auto text = read_whole_file(dir_ / "version.json");
    if (!text) {
        problem = "version information is not published";
        return std::nullopt;
    }
    // Parsing with exceptions off yields a discarded value on malformed JSON, which fails
    // is_object and so reports the first key, deskapp, as missing.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    nlohmann::json out = nlohmann::json::object();
    for (const char* key : {"deskapp", "apk", "web", "minSupported", "notes"}) {
        if (!doc.is_object() || !doc.contains(key) || !doc[key].is_string()) {
            problem = std::string("version information lacks ") + key;
            return std::nullopt;
        }
        out[key] = doc[key];
    }
    return out;
}

std::optional<nlohmann::json> release_shelf::desktop_manifest(std::string& problem) const {
    std::error_code ec;
    auto path = dir_ / "deskapp-latest.json";
    // A missing file, or an error while checking for it, means no update and leaves problem
    // untouched.
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto text = read_whole_file(path);
    auto doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    // A target is either a platforms object or, without one, both url and signature; when
    // platforms is present it decides alone.
    bool has_target = doc.is_object() && (doc.contains("platforms") ? doc["platforms"].is_object()
                                                                     : doc.contains("url") && doc.contains("signature"));
    if (!doc.is_object() || !doc.contains("version") || !doc["version"].is_string() || !has_target) {
        problem = "release manifest is unreadable";
        return std::nullopt;
    }
    return doc;
}

std::optional<std::filesystem::path> release_shelf::download(std::string_view name) const {
    // Downloads are a flat folder of plainly named files, so a name also fits a header unquoted.
    bool plain = !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
    if (!plain) return std::nullopt;
    return resolve_under(dir_ / "downloads", name);
}

} // namespace devnet::catalog
