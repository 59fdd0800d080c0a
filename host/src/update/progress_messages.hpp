#pragma once
// A download's progress as the page hears it: "Started" with the announced length, "Progress" with
// the bytes since the last message (coalesced to about ten a second: each one is a script run in
// the page), "Finished" once the file is complete.
#include <functional>

#include <nlohmann/json.hpp>

#include "http_fetch.hpp"

namespace tapquarry::update {

download_progress progress_messages(std::function<void(nlohmann::json)> send);

}  // namespace tapquarry::update
