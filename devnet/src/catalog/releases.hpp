// The releases directory: version.json (the version document), deskapp-latest.json (the desktop
// release manifest; absent means no update) and downloads/ (installers and packages).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace devnet::catalog {

class release_shelf {
public:
    explicit release_shelf(std::filesystem::path dir);

    // Read at every request so a release can be published without restarting devnet.
    // nullopt with problem set when the file is missing or lacks a field.
    std::optional<nlohmann::json> version_info(std::string& problem) const;
    // nullopt when there is no manifest (no update); problem set when it exists but is unusable.
    std::optional<nlohmann::json> desktop_manifest(std::string& problem) const;
    std::optional<std::filesystem::path> download(std::string_view name) const;

private:
    std::filesystem::path dir_;
};

} // namespace devnet::catalog
