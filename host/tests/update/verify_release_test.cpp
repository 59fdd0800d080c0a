// The release verifier against files signed by the real minisign tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sodium.h>

#include <vector>

#include "minisign_tool.hpp"
#include "update/blake2b.hpp"
#include "update/http_fetch.hpp"
#include "update/release_manifest.hpp"
#include "update/version_text.hpp"

namespace tapquarry::update {
namespace {

namespace fs = std::filesystem;
using testing::minisign_key_pair;
using testing::read_text;
using testing::write_text;

// Every case signs this name, builds its trusted comment from it and ends offered.url with it.
constexpr const char* archive_name = "tapquarry-1.6.33-linux-x86_64.tar.gz";

// The two key pairs are made once for the whole suite and shared by all cases: trusted is the
// configured key, and stranger signs the case that must be refused as another key.
class verify_release_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/tapquarry-verify-XXXXXX";
    dir = ::mkdtemp(pattern);
    trusted = minisign_key_pair::generate(dir, "trusted");
    stranger = minisign_key_pair::generate(dir, "stranger");
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  static inline fs::path dir;
  static inline minisign_key_pair trusted;
  static inline minisign_key_pair stranger;
};

struct verify_case {
  const char* name;
  // arrange receives the archive path, the offered release and the running version by reference,
  // and spoils one of them.
  std::function<void(fs::path& archive, release& offered, std::string& running)> arrange;
  const char* refusal;  // nullptr: accepted
};

// Each case rewrites the archive as 100000 'a' bytes followed by its name, signs it validly with
// the trusted key and comment, then lets arrange break one thing before verifying.
TEST_F(verify_release_test, accepts_only_a_bound_prehashed_signature_by_the_configured_key) {
  auto key = parse_public_key_setting(trusted.setting());
  ASSERT_TRUE(key) << key.failure().message;

  const std::string comment = release_trusted_comment("1.6.33", archive_name);
  const std::vector<verify_case> cases = {
      {"valid", [&](fs::path&, release&, std::string&) {}, nullptr},
      {"legacy Ed signature",
       [&](fs::path& archive, release& offered, std::string&) {
         // The legacy flag makes minisign write an old Ed signature, which must be refused even
         // though the key is right.
         offered.signature = trusted.sign(archive, comment, true);
       },
       "legacy"},
      {"another key id",
       [&](fs::path& archive, release& offered, std::string&) {
         offered.signature = stranger.sign(archive, comment);
       },
       "another key"},
      {"one byte of the archive changed",
       [&](fs::path& archive, release&, std::string&) {
         auto bytes = read_text(archive);
         // The middle index is always below 100000, so it falls in the run of 'a' bytes, and
         // flipping the low bit turns 'a' into '`'.
         bytes[bytes.size() / 2] ^= 1;
         write_text(archive, bytes);
       },
       "does not match the file"},
      {"trusted comment altered",
       [&](fs::path&, release& offered, std::string&) {
         auto at = offered.signature.find("version:1.6.33");
         // 14 is the length of "version:1.6.33", so only the version digits change and the signed
         // trusted comment no longer matches.
         offered.signature.replace(at, 14, "version:1.6.99");
       },
       "trusted comment signature"},
      {"CRLF signature file",
       [&](fs::path&, release& offered, std::string&) {
         std::string crlf;
         // Every \n becomes \r\n; such a signature file is still expected to verify.
         for (char c : offered.signature) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         offered.signature = crlf;
       },
       nullptr},
      {"trusted comment names another version",
       [&](fs::path& archive, release& offered, std::string&) {
         // Validly signed by the trusted key, but the comment binds 1.6.32, so the version check
         // refuses it.
         offered.signature = trusted.sign(archive, release_trusted_comment("1.6.32", archive_name));
       },
       "another version"},
      {"trusted comment names another file",
       [&](fs::path& archive, release& offered, std::string&) {
         offered.signature = trusted.sign(archive, release_trusted_comment("1.6.33", "other.tar.gz"));
       },
       "another file"},
      {"version not newer than the running one",
       [&](fs::path&, release&, std::string& running) { running = "1.6.33"; },
       "not newer"},
      {"signature text is not a signature file",
       [&](fs::path&, release& offered, std::string&) { offered.signature = "RWQ=\n"; },
       "not a minisign signature"},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path archive = dir / archive_name;
    write_text(archive, std::string(100000, 'a') + c.name);
    release offered;
    offered.version = "1.6.33";
    offered.url = std::string("http://127.0.0.1:1/download/") + archive_name;
    offered.signature = trusted.sign(archive, comment);
    std::string running = "1.6.32";
    c.arrange(archive, offered, running);

    auto verdict = verify_release(key.value(), offered, archive, running);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(verdict) << verdict.failure().message;
    } else {
      ASSERT_FALSE(verdict);
      EXPECT_NE(verdict.failure().message.find(c.refusal), std::string::npos) << verdict.failure().message;
    }
  }
}

// The cases show the choice of entry: Windows prefers -nsis and Linux prefers -tar, while a
// top-level url is used when platforms is absent. A missing signature, a missing or malformed
// version, or non-object JSON is refused.
TEST(release_manifest_test, picks_this_platforms_entry) {
  struct manifest_case {
    const char* text;
    const char* url;  // nullptr: refused
    release_platform platform = linux_platform;
  };
  const manifest_case cases[] = {
      // What make package publishes: the installer kind first on Windows.
      {R"({"version":"1.6.33","platforms":{"windows-x86_64":{"url":"w","signature":"s"},
          "windows-x86_64-nsis":{"url":"n","signature":"s"},"linux-x86_64":{"url":"l","signature":"s"}}})",
       "n", windows_platform},
      {R"({"version":"1.6.33","platforms":{"windows-x86_64":{"url":"w","signature":"s"}}})", "w", windows_platform},
      {R"({"version":"1.6.33","platforms":{"linux-x86_64":{"url":"l","signature":"s"}}})", nullptr, windows_platform},
      {R"({"version":"1.6.33","platforms":{"windows-x86_64":{"url":"w","signature":"s"},
          "linux-x86_64":{"url":"l","signature":"s"}}})", "l"},
      {R"({"version":"1.6.33","platforms":{"linux-x86_64":{"url":"l","signature":"s"},
          "linux-x86_64-tar":{"url":"t","signature":"s"}}})", "t"},
      {R"({"version":"1.6.33","url":"top","signature":"s"})", "top"},
      {R"({"version":"1.6.33","platforms":{"windows-x86_64":{"url":"w","signature":"s"}}})", nullptr},
      {R"({"version":"1.6.33","platforms":{"linux-x86_64":{"url":"l"}}})", nullptr},
      {R"({"platforms":{"linux-x86_64":{"url":"l","signature":"s"}}})", nullptr},
      {R"([1,2])", nullptr},
      // The version becomes a folder name.
      {R"({"version":"../../bin","platforms":{"linux-x86_64":{"url":"l","signature":"s"}}})", nullptr},
      {R"({"version":"1.6","platforms":{"linux-x86_64":{"url":"l","signature":"s"}}})", nullptr},
      {R"({"version":"1.6.33.1","platforms":{"linux-x86_64":{"url":"l","signature":"s"}}})", "l"},
      {"not json", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_release_manifest(c.text, c.platform);
    if (c.url == nullptr) {
      EXPECT_FALSE(parsed);
    } else {
      ASSERT_TRUE(parsed) << parsed.failure().message;
      EXPECT_EQ(parsed.value().url, c.url);
    }
  }
}

// Only the first three dot-separated parts count, and a non-numeric part counts as 0. A missing
// part acts as 0 too, so "1.7" beats "1.6.32" on its second part.
TEST(compare_versions_test, counts_only_three_numeric_parts) {
  struct version_case {
    const char* a;
    const char* b;
    int sign;
  };
  const version_case cases[] = {
      {"1.6.33", "1.6.32", 1}, {"1.6.32.9", "1.6.32", 0}, {"1.7", "1.6.32", 1},
      {"1.6.32", "1.6.32", 0}, {"1.6.x", "1.6.0", 0},      {"1.10.0", "1.9.9", 1},
      {"", "0.0.1", -1},
      // Parts too large for an integer still order as numbers; a negative part counts as 0.
      {"1.6.99999999999999999999", "1.6.32", 1}, {"1.6.99999999999999999999", "1.6.100000000000000000000", -1},
      {"1.6.-1", "1.6.0", 0},  {"1.6.007", "1.6.7", 0}, {"1.6.+7", "1.6.0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    int got = compare_versions(c.a, c.b);
    // Reduced to -1, 0 or 1, so the test depends only on the sign of the result.
    EXPECT_EQ((got > 0) - (got < 0), c.sign);
  }
}

// Valid means three or four dot-separated runs of ASCII digits. Arabic-Indic digits, spaces, empty
// parts and an over-long part are refused.
TEST(compare_versions_test, release_versions_are_three_or_four_numeric_parts) {
  struct version_case {
    const char* text;
    bool valid;
  };
  const version_case cases[] = {
      {"1.6.33", true},  {"1.6.33.4", true}, {"10.0.0", true},   {"1.6", false},     {"1.6.33.4.5", false},
      {"1.6.x", false},  {"1.6.-1", false},  {"1..6", false},    {"1.6.33.", false}, {"../1.6.33", false},
      {"", false},       {"1.6.3 3", false}, {"١.٦.٣", false},
      {"1.6.1234567890123456789012345678901234567890123456789012345678901", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_release_version(c.text), c.valid);
  }
}

TEST(blake2b_test, matches_libsodium_for_any_length_fed_in_any_pieces) {
  ASSERT_GE(sodium_init(), 0);
  // The sizes straddle the 128-byte block boundary and its double; 3 * 65536 + 5 is 196,613 bytes.
  // The byte at i is (i * 131 + size) mod 256.
  for (std::size_t size : {0, 1, 127, 128, 129, 255, 256, 257, 1000, 3 * 65536 + 5}) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 131 + size);
    file_digest expected{};
    // libsodium's unkeyed BLAKE2b, sized to file_digest, gives the reference value.
    crypto_generichash(expected.data(), expected.size(), data.data(), size, nullptr, 0);
    for (std::size_t first : {std::size_t(0), std::size_t(1), std::size_t(128), size / 2, size}) {
      // Splits beyond the data are skipped, e.g. a first piece of 128 when size is 127. The
      // remaining splits include empty pieces at either end.
      if (first > size) continue;
      SCOPED_TRACE(std::to_string(size) + " bytes, first piece " + std::to_string(first));
      blake2b_512 hash;
      hash.update(data.data(), first);
      hash.update(data.data() + first, size - first);
      EXPECT_EQ(hash.finish(), expected);
    }
  }
}

}  // namespace
}  // namespace tapquarry::update
