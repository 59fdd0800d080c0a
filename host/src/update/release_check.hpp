#pragma once
// Asking the server for a newer release, and how the page hears of one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "../result.hpp"
#include "release_manifest.hpp"
#include "update_settings.hpp"

namespace tapquarry::update {

// nullopt when the server has no release newer than the running version, or only one older than
// `newest` (the newer of the running and the installed version). A release equal to `newest` is
// offered: it is installed already and only wants a restart.
result<std::optional<release>> find_update(const update_settings& settings, const std::string& newest,
                                           const std::function<bool()>& cancelled = {});

// The answer to the page's check.
nlohmann::json update_description(const release& offered, const std::string& running_version);

// The download's local name: the address's last segment when it is a plain file name.
std::string download_file_name(std::string_view url, std::string_view otherwise);

}  // namespace tapquarry::update
