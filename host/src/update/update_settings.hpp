#pragma once
// What a build tells its update service.
#include <string>

namespace tapquarry::update {

struct update_settings {
  std::string manifest_url;
  std::string public_key;  // the build setting: base64 of the minisign public key file
  std::string running_version;
  bool loopback_http = false;  // devnet builds: plain http to a loopback address
};

}  // namespace tapquarry::update
