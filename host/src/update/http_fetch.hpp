#pragma once
// Downloads for the update service (libcurl on Linux, WinHTTP on Windows): https with verified
// certificates, plain http only to a loopback address and only when the build allows it (devnet),
// redirects only to https, capped in size and time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "../result.hpp"

namespace tapquarry::update {

// How a request may go: `loopback_http` admits plain http to an IPv4 literal in 127.0.0.0/8, ::1 or
// localhost (devnet builds only); `cancelled` is asked while data flows and ends the transfer.
struct fetch_policy {
  bool loopback_http = false;
  std::function<bool()> cancelled;
};

// https anywhere; plain http only as `loopback_http` allows.
bool is_allowed_update_address(std::string_view url, bool loopback_http);

struct fetched_text {
  long status = 0;
  std::string body;
};

// A small document (the release manifest). 204 comes back with an empty body.
result<fetched_text> fetch_text(const std::string& url, const fetch_policy& policy,
                                std::size_t max_bytes = 256 * 1024);

struct download_progress {
  // Called once with the announced length (nullopt when unknown), then with each chunk's size.
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::uint64_t chunk_length)> chunk;
  // Called by the update flow once the whole file is on disk.
  std::function<void()> finished;
};

result<void> fetch_file(const std::string& url, const std::filesystem::path& into, const fetch_policy& policy,
                        const download_progress& progress, std::uint64_t max_bytes = 1ull << 30);

}  // namespace tapquarry::update
