/*
 * Maps a relative path to a regular file confined to a root directory, and reads a whole file into
 * memory.
 */
#include "catalog/disk_files.hpp"

#include "catalog/zip_archive.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace devnet::catalog {
namespace fs = std::filesystem;

std::optional<fs::path> resolve_under(const fs::path& root, std::string_view relative) {
    if (!is_safe_entry_path(relative)) return std::nullopt;
    std::error_code ec;
    fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    // canonical resolves links and fails for a missing file, so nonexistent targets return nullopt
    // here.
    fs::path target = fs::canonical(base / fs::path(std::string(relative)), ec);
    if (ec) return std::nullopt;
    // Both paths are canonical, so a component-wise prefix test decides containment: root /srv/rel
    // does not contain /srv/release/a, even though the text begins the same.
    auto [base_end, target_it] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    if (base_end != base.end()) return std::nullopt;
    if (!fs::is_regular_file(target, ec)) return std::nullopt;
    return target;
}

std::optional<std::string> read_whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace devnet::catalog
