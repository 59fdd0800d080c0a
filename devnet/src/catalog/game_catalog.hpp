// The games catalog: one bundle per folder of the games directory, described by its manifest.json
// (name, version, categories, author, optional icon and, for music packs, tracks). Each bundle is
// zipped in memory at start; its files are served unpacked from the same bytes.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace devnet::catalog {

inline constexpr std::size_t max_bundle_files = 1000;
inline constexpr std::uintmax_t max_bundle_bytes = 64 * 1024 * 1024;

struct game_bundle {
    std::string id;
    nlohmann::json entry;                      // the catalog entry
    std::map<std::string, std::string> files;  // path inside the bundle -> bytes
    std::string zip;
};

// Ids are folder names: lower-case letters, digits and '-', starting with a letter or digit.
bool is_valid_game_id(std::string_view id);

class game_catalog {
public:
    // Folders that cannot be bundled are skipped with a line in problems.
    static game_catalog load(const std::filesystem::path& dir, std::vector<std::string>& problems);

    // Adds a bundle that clients must refuse, for tests of that refusal; false for an unknown name.
    // "zip-slip": a bundle whose second entry climbs out of its folder ("../escape.js").
    bool add_test_bundle(std::string_view name);

    nlohmann::json catalog_json() const; // {"games": [...]}, ordered by id
    const game_bundle* find(std::string_view id) const;
    const std::vector<game_bundle>& bundles() const { return bundles_; }

private:
    std::vector<game_bundle> bundles_;
};

} // namespace devnet::catalog
