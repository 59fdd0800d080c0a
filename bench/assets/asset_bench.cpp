// Prints the packed table's size and what serving each file costs when the files are requested in
// the order a page load asks for them, as the host serves them: the start page's files decoded
// ahead on a worker thread (as at the host's start-up, long before the web view's first request),
// then the first request of each file and the later ones (kept decoded), next to the same order
// served without keeping anything.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double time_us(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// The start page and what it names, then the chunks loaded on demand, then everything else (fonts,
// images, icons, audio) by path.
std::vector<std::string> page_load_order(const PackedTable& table) {
    std::vector<std::string> order{"/"};
    std::set<std::string> seen{"/index.html"};
    for (const std::string& key : start_page_files(table)) {
        if (seen.insert(key).second) order.push_back(key);
    }
    std::vector<std::string> lazy, rest;
    for (const PackedEntry& e : table.entries()) {
        const std::string key(e.key);
        if (seen.count(key)) continue;
        (key.starts_with("/assets/") && (key.ends_with(".js") || key.ends_with(".css")) ? lazy : rest).push_back(key);
    }
    order.insert(order.end(), lazy.begin(), lazy.end());
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}

struct Worst {
    std::string key;
    double us = 0;
    void see(const std::string& k, double v) {
        if (v > us) key = k, us = v;
    }
};

}  // namespace

int main() {
    const PackedTable& table = packed::table();
    std::set<std::size_t> blobs;
    std::size_t packed_bytes = 0, raw_bytes = 0, index_bytes = 0;
    for (const PackedEntry& e : table.entries()) {
        raw_bytes += e.original_size;
        index_bytes += sizeof(PackedEntry) + e.key.size();
        if (blobs.insert(e.blob_offset).second) packed_bytes += e.compressed_size;
    }
    std::size_t stored = 0;
    for (const PackedEntry& e : table.entries()) stored += e.stored ? 1 : 0;
    std::printf("files %zu (%zu stored as they are), distinct %zu, raw %zu bytes\n", table.entries().size(), stored,
                blobs.size(), raw_bytes);
    std::printf("table %zu bytes (blobs %zu + index %zu)\n", packed_bytes + index_bytes, packed_bytes, index_bytes);

    const std::vector<std::string> order = page_load_order(table);
    const int page_loads = 41;
    std::vector<std::vector<double>> first(order.size()), later(order.size()), uncached(order.size());
    std::vector<double> ahead;
    std::size_t sink = 0;
    for (int load = 0; load < page_loads; ++load) {
        // A fresh process: the start page's files are decoded ahead, the first request of any other
        // file decodes it, and the next three requests find every file kept.
        ContentServer server(table);
        ahead.push_back(time_us([&] {
            server.decode_start_page_ahead();
            server.finish_ahead();
        }));
        for (std::size_t i = 0; i < order.size(); ++i) {
            first[i].push_back(time_us([&] { sink += server.serve(order[i])->body->size(); }));
        }
        for (int again = 0; again < 3; ++again) {
            for (std::size_t i = 0; i < order.size(); ++i) {
                later[i].push_back(time_us([&] { sink += server.serve(order[i])->body->size(); }));
            }
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            uncached[i].push_back(time_us([&] { sink += serve_from(table, order[i])->body->size(); }));
        }
    }
    if (sink == 0) std::printf("nothing was served\n");

    Worst worst_first, worst_later, worst_uncached;
    std::printf("median per request over %d page loads, in page-load order (us):\n", page_loads);
    std::printf("  %-52s %10s %10s %10s\n", "file", "first", "later", "no cache");
    for (std::size_t i = 0; i < order.size(); ++i) {
        const double f = median(first[i]), l = median(later[i]), u = median(uncached[i]);
        worst_first.see(order[i], f);
        worst_later.see(order[i], l);
        worst_uncached.see(order[i], u);
        std::printf("  %-52s %10.1f %10.1f %10.1f\n", order[i].c_str(), f, l, u);
    }
    std::printf("start page decoded ahead on a worker thread in %.1f us (median), before the web view asks\n",
                median(ahead));
    std::printf("worst first request:   %8.1f us  %s (target < 1000 us)\n", worst_first.us, worst_first.key.c_str());
    std::printf("worst later request:   %8.1f us  %s (target < 100 us)\n", worst_later.us, worst_later.key.c_str());
    std::printf("worst without caching: %8.1f us  %s\n", worst_uncached.us, worst_uncached.key.c_str());
    return 0;
}
