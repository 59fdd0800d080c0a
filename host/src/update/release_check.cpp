/*
 * Fetches the release manifest and decides whether it offers an update, builds the JSON the page
 * receives for one, and picks a local name for the downloaded file.
 */
#include "release_check.hpp"

#include <algorithm>
#include <cctype>

#include "http_fetch.hpp"
#include "version_text.hpp"

namespace tapquarry::update {

result<std::optional<release>> find_update(const update_settings& settings, const std::string& newest,
                                           const std::function<bool()>& cancelled) {
  auto answer = fetch_text(settings.manifest_url, {.loopback_http = settings.loopback_http, .cancelled = cancelled});
  if (!answer) return answer.failure();
  // A 204 answer means no release is published. Any status other than 200 or 204 is an error.
  if (answer.value().status == 204) return std::optional<release>();
  if (answer.value().status != 200) {
    return error{"release manifest answered HTTP " + std::to_string(answer.value().status)};
  }
  auto offered = parse_release_manifest(answer.value().body);
  if (!offered) return offered.failure();
  // Example: running 1.6.2 with 1.6.3 installed gives newest 1.6.3. An offered 1.6.3 passes both
  // tests and is returned. An offered 1.6.2 or 1.6.1 gives nullopt.
  if (compare_versions(offered.value().version, settings.running_version) <= 0 ||
      compare_versions(offered.value().version, newest) < 0) {
    return std::optional<release>();
  }
  return std::optional<release>(std::move(offered.value()));
}

nlohmann::json update_description(const release& offered, const std::string& running_version) {
  using json = nlohmann::json;
  return json{{"available", true},
              {"currentVersion", running_version},
              {"version", offered.version},
              {"date", offered.pub_date.empty() ? json(nullptr) : json(offered.pub_date)},
              {"body", offered.notes},
              {"rawJson", offered.manifest}};
}

std::string download_file_name(std::string_view url, std::string_view otherwise) {
  auto name = release_file_name(url);
  // Only letters, digits, '.', '_' and '-' are allowed, with no leading dot. An empty segment,
  // "..", ".hidden" or any name with other characters falls back to `otherwise`.
  bool plain = !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
  return plain ? name : std::string(otherwise);
}

}  // namespace tapquarry::update
