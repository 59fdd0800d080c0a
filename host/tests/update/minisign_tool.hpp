#pragma once
// Throwaway key pairs and signatures made by the real minisign tool, for the update tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tapquarry::update::testing {

inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_text(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

inline bool run_quietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

struct minisign_key_pair {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;

  // A new unencrypted key pair in `dir` named `name`.pub / `name`.key.
  static minisign_key_pair generate(const std::filesystem::path& dir, const std::string& name) {
    minisign_key_pair pair{dir / (name + ".pub"), dir / (name + ".key")};
    run_quietly("minisign -G -W -f -p '" + pair.public_file.string() + "' -s '" +
                pair.secret_file.string() + "'");
    return pair;
  }

  // The build setting's form: the public key file in base64.
  std::string setting() const {
    std::string out;
    std::FILE* pipe = ::popen(("base64 -w0 '" + public_file.string() + "'").c_str(), "r");
    char buffer[512];
    while (auto got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    ::pclose(pipe);
    return out;
  }

  // Signs `file` and returns the signature file's text; `legacy` makes an old "Ed" signature.
  std::string sign(const std::filesystem::path& file, const std::string& trusted_comment,
                   bool legacy = false) const {
    auto signature = file.string() + ".minisig";
    run_quietly("minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + secret_file.string() +
                "' -t '" + trusted_comment + "' -x '" + signature + "' -m '" + file.string() + "'");
    return read_text(signature);
  }
};

}  // namespace tapquarry::update::testing
