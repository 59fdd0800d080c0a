// Verifies one signed archive or installer as the update service does (BLAKE2b-512 of the file,
// Ed25519 over it and over the trusted comment, version binding) and prints the seconds it took;
// `times` repeats it (a small file's figure is then not its process start-up).
// Usage: tapquarry_bench_verify <public key file> <archive> <signature file> <version> [times]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "update/release_manifest.hpp"

namespace {

std::string read_text(const char* file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tapquarry::update;
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s <public key file> <archive> <signature file> <version> [times]\n", argv[0]);
    return 2;
  }
  auto key = parse_public_key_file(read_text(argv[1]));
  if (!key) {
    std::fprintf(stderr, "%s\n", key.failure().message.c_str());
    return 1;
  }
  release offered;
  offered.version = argv[4];
  offered.url = "https://example.invalid/" + std::filesystem::path(argv[2]).filename().string();
  offered.signature = read_text(argv[3]);
  const int times = argc == 6 ? std::max(1, std::atoi(argv[5])) : 1;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) {
    auto verdict = verify_release(key.value(), offered, argv[2], "0.0.0");
    if (!verdict) {
      std::fprintf(stderr, "%s\n", verdict.failure().message.c_str());
      return 1;
    }
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.6f\n", took.count());
  return 0;
}
