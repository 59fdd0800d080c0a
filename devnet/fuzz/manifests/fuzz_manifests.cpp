// Feeds arbitrary text to the readers of what the games and releases folders hold: a bundle's
// manifest.json (through the whole catalog load) and the release shelf's version.json and
// deskapp-latest.json. They are read from files, so each input is written to a scratch folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "catalog/game_catalog.hpp"
#include "catalog/releases.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path& scratch() {
    static const fs::path folder = [] {
        auto made = fs::temp_directory_path() / ("devnet-fuzz-manifests-" + std::to_string(getpid()));
        fs::create_directories(made / "games" / "game-one");
        std::ofstream(made / "games" / "game-one" / "index.html") << "<!doctype html>";
        std::ofstream(made / "games" / "game-one" / "icon.png") << "png";
        std::atexit([] { fs::remove_all(scratch()); });
        return made;
    }();
    return folder;
}

void write(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace devnet::catalog;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto& root = scratch();

    write(root / "games" / "game-one" / "manifest.json", text);
    std::vector<std::string> problems;
    auto games = game_catalog::load(root / "games", problems);
    (void)games.catalog_json();
    if (games.bundles().size() + problems.size() != 1) std::abort();

    write(root / "version.json", text);
    write(root / "deskapp-latest.json", text);
    release_shelf shelf(root);
    std::string problem;
    (void)shelf.version_info(problem);
    (void)shelf.desktop_manifest(problem);
    return 0;
}
