/*
 * Parses the server's JSON release manifest into a release, choosing this platform's entry. It
 * also checks a downloaded archive against that release: the version order, the minisign signature
 * over the file's digest, and the version and file words of the trusted comment.
 * parse_release_manifest runs first; verify_release later uses the url, signature and version it
 * filled in.
 */
#include "release_manifest.hpp"

#include <array>

#include "version_text.hpp"

namespace tapquarry::update {

namespace {

using json = nlohmann::json;

std::string text_field(const json& object, const char* name) {
  auto found = object.find(name);
  // A missing field, or one that holds another JSON type, gives an empty string, which callers
  // treat as absent.
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The value of "name:" among the comment's space- or tab-separated words; empty when absent.
std::string comment_field(std::string_view comment, std::string_view name) {
  std::string found;
  while (!comment.empty()) {
    auto end = comment.find_first_of(" \t");
    auto word = comment.substr(0, end);
    // Example: in "version:1.6.33 file:a.tar.gz", the name "version" gives "1.6.33". The word
    // "versions:1" does not match, because the character after "version" is not ':'.
    if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == ':') {
      if (!found.empty()) return {};  // named twice: ambiguous
      found = std::string(word.substr(name.size() + 1));
    }
    if (end == std::string_view::npos) break;
    comment.remove_prefix(end + 1);
  }
  return found;
}

}  // namespace

result<release> parse_release_manifest(std::string_view text, const release_platform& platform) {
  // Parsing with exceptions off turns malformed text into a discarded value. That value is not an
  // object, so the text is refused here instead of throwing.
  auto doc = json::parse(text, nullptr, false);
  if (!doc.is_object()) return error{"release manifest is not a JSON object"};
  release found;
  found.version = text_field(doc, "version");
  if (found.version.empty()) return error{"release manifest has no version"};
  // The version names a folder of the install: digits and dots only.
  if (!is_release_version(found.version)) return error{"release manifest version is not a release version"};
  found.notes = text_field(doc, "notes");
  found.pub_date = text_field(doc, "pub_date");

  const json* entry = nullptr;
  if (auto platforms = doc.find("platforms"); platforms != doc.end() && platforms->is_object()) {
    // For linux_platform the keys tried are "linux-x86_64-tar" and then "linux-x86_64". The first
    // one that maps to an object wins.
    const std::array keys{std::string(platform.key) + "-" + std::string(platform.kind), std::string(platform.key)};
    for (const auto& key : keys) {
      if (auto it = platforms->find(key); it != platforms->end() && it->is_object()) {
        entry = &*it;
        break;
      }
    }
  } else if (doc.contains("url")) {
    entry = &doc;
  }
  if (!entry) return error{"release manifest has no entry for " + std::string(platform.key)};
  found.url = text_field(*entry, "url");
  found.signature = text_field(*entry, "signature");
  if (found.url.empty() || found.signature.empty()) {
    return error{"release manifest entry lacks url or signature"};
  }
  // The whole document is kept so that update_description can pass it on as rawJson.
  found.manifest = std::move(doc);
  return found;
}

std::string release_file_name(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  auto slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string release_trusted_comment(std::string_view version, std::string_view file_name) {
  return "version:" + std::string(version) + " file:" + std::string(file_name);
}

result<void> verify_release(const minisign_public_key& key, const release& release,
                            const std::filesystem::path& archive, std::string_view newest_version) {
  if (!is_release_version(release.version)) return error{"release version is not a release version"};
  // A version equal to newest is refused here, although find_update offers it. install_update
  // returns before this point for a release that is already installed.
  if (compare_versions(release.version, newest_version) <= 0) {
    return error{"version " + release.version + " is not newer than " + std::string(newest_version)};
  }
  auto signature = parse_signature(release.signature);
  if (!signature) return signature.failure();
  auto digest = digest_file(archive);
  if (!digest) return digest.failure();
  if (auto verified = verify_signature(key, signature.value(), digest.value()); !verified) {
    return verified;
  }
  const auto& comment = signature.value().trusted_comment;
  // These words tie the signature to this release's version and file name, so a valid signature
  // made for another release is not accepted for this one.
  if (comment_field(comment, "version") != release.version) {
    return error{"signature is for another version than " + release.version};
  }
  if (comment_field(comment, "file") != release_file_name(release.url)) {
    return error{"signature is for another file than " + release_file_name(release.url)};
  }
  return {};
}

}  // namespace tapquarry::update
