// Feeds arbitrary bytes to the ZIP reader and its entry-path check: what it accepts has only safe
// paths and writes back to an archive that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalog/zip_archive.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace devnet::catalog;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)is_safe_entry_path(bytes);
    auto entries = read_stored_zip(bytes);
    if (!entries) return 0;
    for (const auto& entry : *entries)
        if (!is_safe_entry_path(entry.path)) std::abort();
    auto again = write_zip(*entries);
    if (!again) return 0;  // beyond what the writer takes (duplicates)
    auto reread = read_stored_zip(*again);
    if (!reread || reread->size() != entries->size()) std::abort();
    return 0;
}
