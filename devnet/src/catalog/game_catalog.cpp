/*
 * Builds the games catalog from the games directory at start. Each visible, non-link subfolder
 * with a valid id has its files read into memory, its manifest.json checked and turned into a
 * catalog entry, and its files zipped. A folder that fails any step is skipped, with a line added
 * to the caller's problems. Bundles are ordered by folder name, and catalog_json keeps that order.
 * find scans that list, and add_test_bundle can append a hand-altered bundle afterwards.
 */
#include "catalog/game_catalog.hpp"

#include "catalog/zip_archive.hpp"
#include "http/json_body.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace devnet::catalog {
namespace fs = std::filesystem;
namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Allows 1 to 32 letters, digits, '.' or '-', such as "1.2.0-beta"; anything else fails the
// manifest check.
bool is_valid_version(std::string_view v) {
    if (v.empty() || v.size() > 32) return false;
    return std::all_of(v.begin(), v.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
    });
}

// Reads every regular file below dir; symbolic links and hidden names are left out so a bundle holds
// exactly the folder's own content.
bool collect_files(const fs::path& dir, std::map<std::string, std::string>& files, std::string& problem) {
    std::uintmax_t total = 0;
    std::error_code ec;
    // With no follow option, linked directories are not entered. Errors go into ec and end the
    // loop.
    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        std::string name = path.filename().string();
        if (!name.empty() && name.front() == '.') {
            // Disabling pending recursion skips everything under a hidden folder such as .git, not
            // just the folder's own entry.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink() || !it->is_regular_file()) continue;
        // generic_string uses '/' separators, so the map keys match URL paths and ZIP names on any
        // platform.
        std::string relative = fs::relative(path, dir).generic_string();
        if (!is_safe_entry_path(relative)) {
            problem = "unsafe file name " + relative;
            return false;
        }
        // The size is added before the file is read, so an oversized bundle fails before its last
        // file is loaded. The count test before each insert allows at most max_bundle_files files.
        total += it->file_size();
        if (files.size() >= max_bundle_files || total > max_bundle_bytes) {
            problem = "bundle too large";
            return false;
        }
        files.emplace(relative, read_file(path));
    }
    // An iteration error becomes the bundle's problem, and its partly filled files are dropped
    // with it.
    if (ec) {
        problem = ec.message();
        return false;
    }
    return true;
}

bool make_entry(const std::string& id, const std::map<std::string, std::string>& files, nlohmann::json& entry,
                std::string& problem) {
    auto manifest_it = files.find("manifest.json");
    if (manifest_it == files.end()) {
        problem = "manifest.json missing";
        return false;
    }
    auto parsed = http::parse_json(manifest_it->second);
    // Unparsable JSON becomes null and fails the object check below with the same message.
    nlohmann::json manifest = parsed ? std::move(*parsed) : nlohmann::json();
    if (!manifest.is_object() || !manifest.contains("name") || !manifest["name"].is_string() ||
        !manifest.contains("version") || !manifest["version"].is_string() ||
        !is_valid_version(manifest["version"].get<std::string>())) {
        problem = "manifest.json needs a text name and a version of letters, digits, '.' and '-'";
        return false;
    }
    entry = nlohmann::json::object();
    entry["id"] = id;
    entry["name"] = manifest["name"];
    entry["version"] = manifest["version"];
    entry["categories"] = nlohmann::json::array();
    if (manifest.contains("categories") && manifest["categories"].is_array())
        for (const auto& c : manifest["categories"])
            if (c.is_string()) entry["categories"].push_back(c);
    // Not manifest.value(): it throws on an author that is not text, which ended the whole load.
    auto author = manifest.find("author");
    entry["author"] = author != manifest.end() && author->is_string() ? *author : nlohmann::json("Tapquarry");
    if (manifest.contains("icon") && manifest["icon"].is_string()) {
        std::string icon = manifest["icon"];
        // The icon must exactly match a bundle path such as "img/icon.png"; its URL then points
        // into the /games/ route.
        if (files.count(icon) == 0) {
            problem = "icon " + icon + " is not in the bundle";
            return false;
        }
        entry["icon"] = "/games/" + id + "/" + icon;
    }
    // trackCount appears only when tracks is an array.
    if (manifest.contains("tracks") && manifest["tracks"].is_array()) entry["trackCount"] = manifest["tracks"].size();
    return true;
}

} // namespace

bool is_valid_game_id(std::string_view id) {
    // "space-miner" and "2048" pass; "-x", "Pong" and "a_b" fail.
    if (id.empty() || id.size() > 64 || id.front() == '-') return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

game_catalog game_catalog::load(const fs::path& dir, std::vector<std::string>& problems) {
    game_catalog catalog;
    std::error_code ec;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory() && !it->is_symlink()) folders.push_back(it->path());
    if (ec) {
        // An unreadable games directory gives one problem line and an empty catalog.
        problems.push_back(dir.string() + ": " + ec.message());
        return catalog;
    }
    // The folders share a parent, so sorting their paths orders bundles by id, the order
    // catalog_json reports.
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        std::string id = folder.filename().string();
        // Hidden folders are skipped without a problem line, unlike folders with invalid names.
        if (!id.empty() && id.front() == '.') continue;
        game_bundle bundle;
        bundle.id = id;
        std::string problem;
        if (!is_valid_game_id(id)) {
            problems.push_back(id + ": folder name is not a valid game id");
            continue;
        }
        if (!collect_files(folder, bundle.files, problem) || !make_entry(id, bundle.files, bundle.entry, problem)) {
            problems.push_back(id + ": " + problem);
            continue;
        }
        std::vector<zip_entry> entries;
        for (const auto& [path, data] : bundle.files) entries.push_back({path, data});
        auto zip = write_zip(entries);
        if (!zip) {
            problems.push_back(id + ": cannot be zipped");
            continue;
        }
        bundle.zip = std::move(*zip);
        // The ?v= version makes the ZIP's URL change whenever the manifest's version changes.
        bundle.entry["bundleUrl"] = "/bundles/" + id + ".zip?v=" + bundle.entry["version"].get<std::string>();
        bundle.entry["bundleSize"] = bundle.zip.size();
        catalog.bundles_.push_back(std::move(bundle));
    }
    return catalog;
}

bool game_catalog::add_test_bundle(std::string_view name) {
    if (name != "zip-slip") return false;
    // A second call finds the bundle already present and returns true without adding a copy.
    if (find(name)) return true;
    // The writer refuses unsafe names, so a safe name of the same length is renamed in the bytes.
    const std::string safe = "xx/escape.js", unsafe = "../escape.js";
    game_bundle bundle;
    bundle.id = "zip-slip";
    // files holds only index.html, so the /games/ routes never serve escape.js; it exists only
    // inside the ZIP.
    bundle.files = {{"index.html", "<!doctype html><title>Zip slip</title>"}};
    auto zip = write_zip({{"index.html", bundle.files.at("index.html")}, {safe, "parent.postMessage('escaped','*')"}});
    if (!zip) return false;
    // A replacement of the same length leaves every length field and offset in the archive valid.
    // The loop rewrites every occurrence of the name, since a ZIP stores each entry's name in both
    // its local header and the central directory.
    for (auto at = zip->find(safe); at != std::string::npos; at = zip->find(safe, at)) zip->replace(at, safe.size(), unsafe);
    bundle.zip = std::move(*zip);
    bundle.entry = {{"id", bundle.id},           {"name", "Zip Slip"},
                    {"version", "1.0.0"},        {"categories", nlohmann::json::array({"test"})},
                    {"author", "devnet tests"},  {"bundleUrl", "/bundles/zip-slip.zip?v=1.0.0"},
                    {"bundleSize", bundle.zip.size()}};
    bundles_.push_back(std::move(bundle));
    // Re-sorting keeps the id order that load established, which catalog_json reports.
    std::sort(bundles_.begin(), bundles_.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return true;
}

nlohmann::json game_catalog::catalog_json() const {
    nlohmann::json games = nlohmann::json::array();
    for (const auto& bundle : bundles_) games.push_back(bundle.entry);
    return {{"games", games}};
}

const game_bundle* game_catalog::find(std::string_view id) const {
    for (const auto& bundle : bundles_)
        if (bundle.id == id) return &bundle;
    // nullptr for an unknown id, which the routes turn into 404.
    return nullptr;
}

} // namespace devnet::catalog
