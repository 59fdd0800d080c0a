// Prints the packed table's size and the time to resolve and decompress two requests.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "assets/packed_table.hpp"
#include "assets/serve.hpp"

namespace tapquarry::assets::packed {
const PackedTable& table();
}

namespace {
using namespace tapquarry::assets;

double median_us(const std::string& path, int rounds) {
    std::vector<double> times;
    std::size_t sink = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto served = serve(path);
        const auto end = std::chrono::steady_clock::now();
        sink += served ? served->body.size() : 0;
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    if (sink == 0) std::printf("  (nothing served for %s)\n", path.c_str());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    const PackedTable& table = packed::table();
    std::set<std::size_t> blobs;
    std::size_t packed_bytes = 0, raw_bytes = 0, index_bytes = 0;
    const PackedEntry* main_script = nullptr;
    for (const PackedEntry& e : table.entries()) {
        raw_bytes += e.original_size;
        index_bytes += sizeof(PackedEntry) + e.key.size();
        if (blobs.insert(e.blob_offset).second) packed_bytes += e.compressed_size;
        if (e.key.starts_with("/assets/") && e.key.ends_with(".js") &&
            (main_script == nullptr || e.original_size > main_script->original_size)) {
            main_script = &e;
        }
    }
    std::printf("files %zu, distinct %zu, raw %zu bytes\n", table.entries().size(), blobs.size(), raw_bytes);
    std::printf("table %zu bytes (blobs %zu + index %zu)\n", packed_bytes + index_bytes, packed_bytes, index_bytes);

    const int rounds = 501;
    std::printf("median resolve+decompress over %d requests:\n", rounds);
    const auto* index = table.find("/index.html");
    std::printf("  /  (index.html, %zu bytes)  %.1f us\n", index ? index->original_size : 0, median_us("/", rounds));
    if (main_script != nullptr) {
        const std::string key(main_script->key);
        std::printf("  %s  (%zu bytes)  %.1f us\n", key.c_str(), main_script->original_size, median_us(key, rounds));
    } else {
        std::printf("  no script under /assets/\n");
    }
    return 0;
}
