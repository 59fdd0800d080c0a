/*
 * Computes HMAC-SHA-256. The key is zero-padded to one block, or hashed first when longer, and
 * XORed with the inner pad. That block is hashed together with the message, and the resulting
 * digest is hashed again under the outer pad.
 */
#include "hmac.hpp"

namespace quill {

sha256_digest hmac_sha256(byte_view key, byte_view message) {
    std::array<std::uint8_t, sha256::block_size> block{};
    // A key of exactly block_size bytes is used as is; only longer keys are hashed down to 32
    // bytes. The zero-initialised block supplies the padding either way.
    if (key.size() > sha256::block_size) {
        const sha256_digest hashed = sha256_hash(key);
        for (std::size_t i = 0; i < hashed.size(); ++i) block[i] = hashed[i];
    } else {
        for (std::size_t i = 0; i < key.size(); ++i) block[i] = key[i];
    }

    std::array<std::uint8_t, sha256::block_size> pad;
    for (std::size_t i = 0; i < pad.size(); ++i) pad[i] = block[i] ^ 0x36;
    sha256 inner;
    inner.update(pad);
    inner.update(message);
    const sha256_digest inner_digest = inner.finish();

    for (std::size_t i = 0; i < pad.size(); ++i) pad[i] = block[i] ^ 0x5c;
    sha256 outer;
    outer.update(pad);
    outer.update(inner_digest);

    // Both key-derived buffers are wiped once outer has absorbed them and before the result is
    // returned.
    secure_wipe(block.data(), block.size());
    secure_wipe(pad.data(), pad.size());
    return outer.finish();
}

}  // namespace quill
