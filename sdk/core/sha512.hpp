#pragma once
// SHA-512 (FIPS 180-4), the hash inside Ed25519.
#include "bytes.hpp"

namespace quill {

using sha512_digest = std::array<std::uint8_t, 64>;

class sha512 {
public:
    static constexpr std::size_t block_size = 128;

    sha512();
    ~sha512();
    sha512(const sha512&) = default;
    sha512& operator=(const sha512&) = default;

    void update(byte_view data);
    sha512_digest finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint64_t, 8> state_;
    std::array<std::uint8_t, block_size> buffer_;
    std::size_t buffered_ = 0;
    // Messages stay far below 2^61 bytes, so the high half of the 128-bit length is always zero.
    std::uint64_t total_ = 0;
};

sha512_digest sha512_hash(byte_view data);

}  // namespace quill
