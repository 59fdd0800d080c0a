// Feeds arbitrary query text to the wallet's reader of mining-key deep links.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wallet/link_envelope.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)devnet::wallet::decode_link_payload(devnet::wallet::repair_payload(text));
    (void)devnet::wallet::decode_link_payload(text);
    return 0;
}
