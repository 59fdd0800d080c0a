#pragma once
// What the private origin serves: the packaged web UI in the product, a small fixture in the
// end-to-end test build.
#include <optional>
#include <string_view>

#include "platform/web_view.hpp"

namespace tapquarry {

std::optional<platform::served_content> serve_host_content(std::string_view request_path);

// Called once at start-up, before the window asks for anything: prepares the start page's files
// off the main thread.
void prepare_host_content();

}  // namespace tapquarry
