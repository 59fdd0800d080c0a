// Prints the packed table's size and the time to resolve and decompress two requests.
#include <algorithm>
#include <chrono>
#include <ctime>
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

double thread_cpu_us() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall time and this thread's CPU time; on a busy machine the second is the steadier figure.
void measure(const std::string& label, const std::string& path, int rounds) {
    std::vector<double> wall, cpu;
    std::size_t sink = 0;
    for (int i = 0; i < rounds; ++i) {
        const double cpu_start = thread_cpu_us();
        const auto start = std::chrono::steady_clock::now();
        const auto served = serve(path);
        const auto end = std::chrono::steady_clock::now();
        cpu.push_back(thread_cpu_us() - cpu_start);
        sink += served ? served->body.size() : 0;
        wall.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (sink == 0) std::printf("  (nothing served for %s)\n", path.c_str());
    std::printf("  %-40s wall %8.1f us   cpu %8.1f us\n", label.c_str(), median(wall), median(cpu));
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
    measure("/ (index.html, " + std::to_string(index ? index->original_size : 0) + " B)", "/", rounds);
    if (main_script != nullptr) {
        const std::string key(main_script->key);
        measure(key + " (" + std::to_string(main_script->original_size) + " B)", key, rounds);
    } else {
        std::printf("  no script under /assets/\n");
    }
    return 0;
}
