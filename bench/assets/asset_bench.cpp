// Prints the packed table's size and what serving each file costs when the files are requested in
// the order a page load asks for them: the first request of each file (decoded then) and the
// later ones (kept decoded), next to the same order served without keeping anything.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "assets/decoded_cache.hpp"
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

// The start page, what it loads before any user action, then the chunks loaded on demand, then
// everything else (fonts, images, icons, audio) by path.
std::vector<std::string> page_load_order(const PackedTable& table) {
    std::vector<std::string> order{"/"};
    std::set<std::string> seen{"/index.html"};
    if (const auto html = table.load("/index.html")) {
        static const std::regex ref(R"re((?:src|href)="(/[^"]+)")re");
        for (std::sregex_iterator it(html->begin(), html->end(), ref), end; it != end; ++it) {
            const std::string key = (*it)[1];
            if (table.contains(key) && seen.insert(key).second) order.push_back(key);
        }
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
    std::printf("files %zu, distinct %zu, raw %zu bytes\n", table.entries().size(), blobs.size(), raw_bytes);
    std::printf("table %zu bytes (blobs %zu + index %zu)\n", packed_bytes + index_bytes, packed_bytes, index_bytes);

    const std::vector<std::string> order = page_load_order(table);
    const int page_loads = 41;
    std::vector<std::vector<double>> first(order.size()), later(order.size()), uncached(order.size());
    std::size_t sink = 0;
    for (int load = 0; load < page_loads; ++load) {
        // A fresh process: the first request of each file decodes it, the next three are kept.
        DecodedCache cache(table);
        for (std::size_t i = 0; i < order.size(); ++i) {
            first[i].push_back(time_us([&] { sink += serve_from(cache, order[i])->body->size(); }));
        }
        for (int again = 0; again < 3; ++again) {
            for (std::size_t i = 0; i < order.size(); ++i) {
                later[i].push_back(time_us([&] { sink += serve_from(cache, order[i])->body->size(); }));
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
    std::printf("worst first request:   %8.1f us  %s (target < 1000 us)\n", worst_first.us, worst_first.key.c_str());
    std::printf("worst later request:   %8.1f us  %s (target < 100 us)\n", worst_later.us, worst_later.key.c_str());
    std::printf("worst without caching: %8.1f us  %s\n", worst_uncached.us, worst_uncached.key.c_str());
    return 0;
}
