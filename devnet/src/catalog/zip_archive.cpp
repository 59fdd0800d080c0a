/*
 * Builds and reads uncompressed ZIP archives held entirely in memory. write_zip appends each
 * entry's local header and data to the output while building its central directory record in a
 * separate buffer, then appends that directory and the end record once every offset is known.
 * read_stored_zip walks the same structures back from the end record, and both sides vet paths
 * with is_safe_entry_path and check data with crc32. Sizes, counts and offsets are little-endian
 * 16- and 32-bit fields, so the writer refuses anything that would not fit them.
 */
#include "catalog/zip_archive.hpp"

#include <array>
#include <limits>
#include <set>

namespace devnet::catalog {
namespace {

constexpr std::uint32_t local_signature = 0x04034b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint16_t utf8_names = 0x0800;
// Fixed timestamp (1980-01-01 00:00) keeps bundles byte-for-byte reproducible.
constexpr std::uint16_t dos_time = 0;
constexpr std::uint16_t dos_date = (0 << 9) | (1 << 5) | 1;

// Little-endian, as every ZIP field is: 0x1234 is written as the bytes 34 12.
void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

std::uint32_t get16(std::string_view s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8);
}

std::uint32_t get32(std::string_view s, std::size_t at) { return get16(s, at) | (get16(s, at + 2) << 16); }

} // namespace

// Splits on '/' and checks each segment; a trailing or doubled slash yields an empty segment, so
// "a//b" and "a/" fail, while "a/b.txt" passes after its two segments.
bool is_safe_entry_path(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t start = 0;
    while (true) {
        auto slash = path.find('/', start);
        std::string_view segment = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (char c : segment)
            if (c == '\\' || c == '\0' || c == ':') return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// Table-driven reflected CRC-32, the checksum ZIP stores; the table is built once on the first
// call, and the register starts at all ones and is inverted at the end.
std::uint32_t crc32(std::string_view data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (unsigned char byte : data) c = table[(c ^ byte) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::optional<std::string> write_zip(const std::vector<zip_entry>& entries) {
    constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    // Entry counts are 16-bit fields in the end record.
    if (entries.size() >= 0xffff) return std::nullopt;
    // Views into the caller's entries, which outlive this call, so duplicates are found without
    // copying paths.
    std::set<std::string_view> seen;
    std::string out;
    std::string central;
    for (const auto& entry : entries) {
        if (!is_safe_entry_path(entry.path) || !seen.insert(entry.path).second) return std::nullopt;
        // Checked before the casts below so each value fits its 32- or 16-bit field; out.size() is
        // the offset this entry's local header will get.
        if (entry.path.size() >= 0xffff || entry.data.size() >= limit || out.size() >= limit) return std::nullopt;
        auto offset = static_cast<std::uint32_t>(out.size());
        std::uint32_t crc = crc32(entry.data);
        auto size = static_cast<std::uint32_t>(entry.data.size());
        auto name_length = static_cast<std::uint32_t>(entry.path.size());

        put32(out, local_signature);
        put16(out, 20);
        put16(out, utf8_names);
        put16(out, 0); // stored
        put16(out, dos_time);
        put16(out, dos_date);
        put32(out, crc);
        put32(out, size);
        // Stored entries have equal compressed and uncompressed sizes.
        put32(out, size);
        put16(out, name_length);
        put16(out, 0);
        out += entry.path;
        out += entry.data;

        put32(central, central_signature);
        put16(central, 20);
        put16(central, 20);
        put16(central, utf8_names);
        put16(central, 0);
        put16(central, dos_time);
        put16(central, dos_date);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, name_length);
        put16(central, 0); // extra
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central += entry.path;
    }
    // The central directory's offset and size must also fit 32 bits.
    if (out.size() + central.size() >= limit) return std::nullopt;
    auto central_offset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, end_signature);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, central_offset);
    put16(out, 0);
    return out;
}

std::optional<std::vector<zip_entry>> read_stored_zip(std::string_view archive) {
    // An end record is 22 bytes, so anything shorter cannot be an archive.
    if (archive.size() < 22) return std::nullopt;
    std::size_t end = archive.size() - 22; // no archive comment is written
    if (get32(archive, end) != end_signature) return std::nullopt;
    // Total entry count and central directory offset, at offsets 10 and 16 of the end record.
    std::uint32_t count = get16(archive, end + 10);
    std::size_t at = get32(archive, end + 16);
    std::vector<zip_entry> out;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 46 > archive.size() || get32(archive, at) != central_signature) return std::nullopt;
        // Method 0 means stored; any other method is refused.
        if (get16(archive, at + 10) != 0) return std::nullopt; // compressed
        std::uint32_t crc = get32(archive, at + 16);
        std::uint32_t size = get32(archive, at + 20);
        std::uint32_t name_length = get16(archive, at + 28);
        std::uint32_t skip = get16(archive, at + 30) + get16(archive, at + 32);
        // In size_t: an offset near 2^32 must not wrap past the bounds checks below.
        std::size_t local = get32(archive, at + 42);
        if (at + 46 + name_length > archive.size()) return std::nullopt;
        std::string path(archive.substr(at + 46, name_length));
        if (!is_safe_entry_path(path)) return std::nullopt;
        if (local + 30 > archive.size() || get32(archive, local) != local_signature) return std::nullopt;
        // Data follows the 30-byte local header plus that header's own name and extra lengths,
        // which may differ from the central record's; the size comes from the central record.
        std::size_t data_at = local + 30 + get16(archive, local + 26) + get16(archive, local + 28);
        if (data_at + size > archive.size()) return std::nullopt;
        std::string data(archive.substr(data_at, size));
        if (crc32(data) != crc) return std::nullopt;
        out.push_back({std::move(path), std::move(data)});
        // The next central record starts after this one's fixed part, name, extra field and
        // comment.
        at += 46 + name_length + skip;
    }
    return out;
}

} // namespace devnet::catalog
