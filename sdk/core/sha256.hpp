/*
 * Incremental SHA-256: update takes the message in pieces of any size, buffered against the
 * 64-byte block, before finish yields the digest. sha256_hash does both steps for one buffer.
 */
#pragma once
// SHA-256 (FIPS 180-4).
#include "bytes.hpp"

namespace quill {

using sha256_digest = std::array<std::uint8_t, 32>;

class sha256 {
public:
    static constexpr std::size_t block_size = 64;

    sha256();
    ~sha256();
    sha256(const sha256&) = default;
    sha256& operator=(const sha256&) = default;

    void update(byte_view data);
    sha256_digest finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, block_size> buffer_;
    std::size_t buffered_ = 0;
    std::uint64_t total_ = 0;
};

sha256_digest sha256_hash(byte_view data);

}  // namespace quill
