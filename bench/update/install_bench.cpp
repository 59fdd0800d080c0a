// Runs the update service's steps against a server (manifest, download, verification, unpack,
// making it pending) for an install tree and prints the seconds they took.
// Usage: tapquarry_bench_install <manifest url> <public key setting> <running version> <tree root>
#include <chrono>
#include <cstdio>

#include "update/update_flow.hpp"

int main(int argc, char** argv) {
  using namespace tapquarry::update;
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <manifest url> <public key setting> <running version> <tree root>\n", argv[0]);
    return 2;
  }
  update_settings settings{
      .manifest_url = argv[1], .public_key = argv[2], .running_version = argv[3], .loopback_http = true};
  install_tree tree(argv[4]);
  auto start = std::chrono::steady_clock::now();
  auto found = find_update(settings, newest_version(settings, tree));
  if (!found || !found.value()) {
    std::fprintf(stderr, "no update: %s\n", found ? "nothing newer offered" : found.failure().message.c_str());
    return 1;
  }
  auto installed = install_update(settings, *found.value(), tree);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!installed) {
    std::fprintf(stderr, "%s\n", installed.failure().message.c_str());
    return 1;
  }
  std::printf("%.6f\n", took.count());
  return 0;
}
