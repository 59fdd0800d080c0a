// Packs the web UI build into a C++ source for the host:
//   asset_packer --dist DIR --source OUT.cpp --blobs OUT.bin --namespace NS
//                [--cache DIR] [--quality N] [--jobs N]
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "asset_pack.hpp"
#include "table_writer.hpp"

namespace {

// Prints the message to stderr with the tool's name in front and gives exit code 1.
int fail(const std::string& message) {
    std::fprintf(stderr, "asset_packer: %s\n", message.c_str());
    return 1;
}

// True only when the whole text is a decimal int. "3x", an empty text and out-of-range numbers are
// all refused.
bool parse_int(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::string dist, source, blobs, ns;
    tapquarry::tools::PackOptions options;
    // The default is hardware concurrency clamped to 1..2. A reported 0 becomes 1.
    options.jobs = std::min(2u, std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Every option takes a value, so a flag at the end with nothing after it fails.
        if (i + 1 >= argc) return fail("missing value after " + std::string(arg));
        const std::string value = argv[++i];
        int number = 0;
        // A --quality outside 0..11, a --jobs below 1 and an unknown flag all fall to the last
        // branch and fail. A repeated flag overrides its earlier value.
        if (arg == "--dist") dist = value;
        else if (arg == "--source") source = value;
        else if (arg == "--blobs") blobs = value;
        else if (arg == "--namespace") ns = value;
        else if (arg == "--cache") options.cache_dir = value;
        else if (arg == "--quality" && parse_int(value, number) && number >= 0 && number <= 11) options.quality = number;
        else if (arg == "--jobs" && parse_int(value, number) && number >= 1) options.jobs = static_cast<unsigned>(number);
        else return fail("unknown option or bad value: " + std::string(arg) + " " + value);
    }
    if (dist.empty() || source.empty() || blobs.empty() || ns.empty()) {
        return fail("usage: asset_packer --dist DIR --source OUT.cpp --blobs OUT.bin --namespace NS");
    }

    tapquarry::tools::PackResult result = tapquarry::tools::pack_directory(dist, options);
    if (!result.pack) {
        return fail("cannot pack the web UI: " + result.error +
                    ". Build it first (cd ui && npm run build) or point -DUI_DIST=<dir> at a built web UI.");
    }
    // write_table reports failure by returning a non-empty message.
    if (std::string error = tapquarry::tools::write_table(*result.pack, source, blobs, ns); !error.empty()) return fail(error);
    std::size_t packed = 0;
    // The packed size sums the blob data, so shared contents count once and stored blobs count at
    // their full size.
    for (const auto& blob : result.pack->blobs) packed += blob.data.size();
    std::printf("asset_packer: %zu files, %zu distinct, %zu bytes packed\n", result.pack->files.size(),
                result.pack->blobs.size(), packed);
    return 0;
}
