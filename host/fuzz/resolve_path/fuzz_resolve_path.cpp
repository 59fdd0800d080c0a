// libFuzzer target: request paths through resolution, decoding, the packed table and content types.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <brotli/encode.h>

#include "assets/packed_table.hpp"
#include "assets/resolve_path.hpp"
#include "assets/serve.hpp"

namespace {
using namespace tapquarry::assets;

// Independent of the decoder under test: decodes and checks each scalar value.
bool valid_utf8(const std::string& s) {
    // The lead byte fixes the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4. Any other
    // lead, including a stray continuation byte, gives 0 and fails.
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // 0x7F >> n keeps the payload bits of the lead: for n = 2, 0x7F >> 2 = 0x1F, the five low
        // bits of 110xxxxx.
        std::uint32_t cp = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest scalar each length may encode. C0 80 decodes to 0, but a 2-byte form needs at
        // least 0x80, so overlong forms fail, as do surrogates and values above U+10FFFF.
        const std::uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < min[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// Files are listed in bytewise key order, which PackedTable's binary search needs. Each body is
// Brotli-compressed and appended to one block.
struct Fixture {
    std::vector<std::pair<std::string, std::string>> files{
        {"/assets/index.js", "export {}"},
        {"/brand-kit-game/cover.webp", std::string("RIFF\0\0\0\0WEBPVP8 ", 16)},
        {"/guide/index.html", "<html>guide</html>"},
        {"/index.html", "<!doctype html><div id=root></div>"},
        {"/notes/caf\xC3\xA9 menu.txt", "menu"},
        {"/offline.html", "<html>offline</html>"},
    };
    std::string blobs;
    std::vector<PackedEntry> entries;

    Fixture() {
        std::vector<std::size_t> offsets;
        for (const auto& [key, body] : files) {
            // Room is the encoder's worst case plus slack; BrotliEncoderCompress overwrites size
            // with the bytes actually written.
            std::string out(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
            std::size_t size = out.size();
            BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, body.size(), reinterpret_cast<const std::uint8_t*>(body.data()),
                                  &size, reinterpret_cast<std::uint8_t*>(out.data()));
            offsets.push_back(blobs.size());
            blobs.append(out, 0, size);
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Each compressed size is the gap to the next blob's offset, or to the block end for
            // the last one.
            const std::size_t end = i + 1 < files.size() ? offsets[i + 1] : blobs.size();
            // With stored false, every load goes through the Brotli decoder.
            entries.push_back({files[i].first, offsets[i], end - offsets[i], files[i].second.size(), false});
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once and reused across inputs; the table views the fixture's strings, so the fixture
    // must outlive it.
    static const Fixture fixture;
    static const PackedTable table(fixture.entries, reinterpret_cast<const unsigned char*>(fixture.blobs.data()),
                                   fixture.blobs.size());
    const std::string_view path(reinterpret_cast<const char*>(data), size);

    // Whatever the input, percent_decode must yield valid UTF-8; __builtin_trap turns a violation
    // into a crash that the fuzzer reports.
    if (!valid_utf8(percent_decode(path))) __builtin_trap();

    // With a start page present every request resolves to a key the table holds.
    const auto key = resolve_key(table, path);
    // The fixture holds /index.html, so the fallback guarantees a key.
    if (!key || !table.contains(*key)) __builtin_trap();
    const auto served = serve_from(table, path);
    if (!served || served->content_type.empty()) __builtin_trap();
    // Compares bytes, not pointers: the served body must match a direct load of the resolved key.
    if (*table.load(*key) != *served->body) __builtin_trap();
    return 0;
}
