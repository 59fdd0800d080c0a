// Feeds arbitrary bytes to the signature, public key and release manifest parsers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/minisign.hpp"
#include "update/release_manifest.hpp"
#include "update/version_text.hpp"

// The same bytes go to every parser, and what a parser accepts is fed on to the routines that
// consume it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapquarry::update;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto signature = parse_signature(text)) {
    (void)key_id_hex(signature.value().id);
  }
  (void)parse_public_key_file(text);
  (void)parse_public_key_setting(text);
  // The manifest's signature text is parsed again, so signature parsing also sees text that came
  // out of the manifest parser.
  if (auto found = parse_release_manifest(text)) {
    (void)release_file_name(found.value().url);
    (void)parse_signature(found.value().signature);
    (void)compare_versions(found.value().version, "1.6.32");
  }
  (void)compare_versions(text, "1.6.32");
  (void)is_release_version(text);
  return 0;
}
