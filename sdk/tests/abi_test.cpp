/*
 * Exercises the exported C ABI natively against RFC 8032 vectors, libsodium and the C++ functions
 * it wraps. libsodium rebuilds the session, claim and start messages on its own and verifies them,
 * so the byte layouts the exports sign are pinned exactly. Other tests fix the return codes for
 * null pointers, empty inputs and allocation.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ed25519.hpp"
#include "merkle.hpp"
#include "quill_abi.h"
#include "rfc8032_vectors.hpp"
#include "test_support.hpp"

using namespace quill_test;

namespace {

// Vector 1's message is a single byte, which is why the verify calls below pass length 1.
const auto seed = fixed<32>(rfc8032::vectors[1].secret);
const auto public_key = fixed<32>(rfc8032::vectors[1].public_key);

TEST(Abi, KeypairSignVerifyRoundTrip) {
    std::array<std::uint8_t, 32> pub{};
    ASSERT_EQ(qs_keypair_from_seed(seed.data(), pub.data()), 0);
    EXPECT_EQ(pub, public_key);

    const auto message = bytes(rfc8032::vectors[1].message);
    std::array<std::uint8_t, 64> sig{};
    ASSERT_EQ(qs_sign(seed.data(), message.data(), static_cast<std::uint32_t>(message.size()), sig.data()), 0);
    EXPECT_EQ(sig, fixed<64>(rfc8032::vectors[1].signature));
    EXPECT_EQ(qs_verify(pub.data(), message.data(), 1, sig.data()), 1);
    // Flipping one bit of S must make verification fail; for qs_verify, 0 means rejected, the
    // reverse of the other exports.
    sig[63] ^= 0x10;
    EXPECT_EQ(qs_verify(pub.data(), message.data(), 1, sig.data()), 0);
}

// JS may hand over an empty message as pointer 0.
TEST(Abi, EmptyMessageMayBeNull) {
    std::array<std::uint8_t, 64> sig{};
    const auto& v = rfc8032::vectors[0];
    // A null pointer with length 0 must count as the empty message; vector 0 signs the empty
    // message, so the output can be checked byte for byte.
    ASSERT_EQ(qs_sign(fixed<32>(v.secret).data(), nullptr, 0, sig.data()), 0);
    EXPECT_EQ(sig, fixed<64>(v.signature));
    EXPECT_EQ(qs_verify(fixed<32>(v.public_key).data(), nullptr, 0, sig.data()), 1);

    std::array<std::uint8_t, 32> digest{};
    qs_sha256(nullptr, 0, digest.data());
    // Matches the empty-message digest in the NIST table of hash_test, so a null input with length
    // 0 hashes as empty.
    EXPECT_EQ(quill::hex_encode(digest), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Abi, NullPointersAreRefused) {
    std::array<std::uint8_t, 64> out{};
    const std::uint8_t msg[1] = {0x72};
    // Exports that return an error code give 1 for any null pointer they need, while qs_verify
    // gives 0, the same as a bad signature.
    EXPECT_EQ(qs_keypair_from_seed(nullptr, out.data()), 1);
    EXPECT_EQ(qs_keypair_from_seed(seed.data(), nullptr), 1);
    EXPECT_EQ(qs_sign(nullptr, msg, 1, out.data()), 1);
    // A null message with a nonzero length is refused rather than read.
    EXPECT_EQ(qs_sign(seed.data(), nullptr, 1, out.data()), 1);
    EXPECT_EQ(qs_sign(seed.data(), msg, 1, nullptr), 1);
    EXPECT_EQ(qs_verify(nullptr, msg, 1, out.data()), 0);
    EXPECT_EQ(qs_verify(public_key.data(), msg, 1, nullptr), 0);
    EXPECT_EQ(qs_merkle_root(nullptr, 2, out.data()), 1);
    // A null output is refused even when zero taps mean no input would be read.
    EXPECT_EQ(qs_merkle_root(nullptr, 0, nullptr), 1);
    EXPECT_EQ(qs_sign_session(seed.data(), nullptr, 3, nullptr, 0, out.data(), out.data()), 1);
    EXPECT_EQ(qs_sign_claim(seed.data(), msg, 1, nullptr, 4, out.data()), 1);
    // Freeing null must not crash.
    qs_free(nullptr, 16);
}

TEST(Abi, AllocReturnsUsableMemory) {
    // Size 0 must still yield a non-null pointer, so callers need no special case for empty
    // buffers.
    for (std::uint32_t size : {0u, 1u, 32u, 4096u}) {
        auto* p = static_cast<std::uint8_t*>(qs_alloc(size));
        ASSERT_NE(p, nullptr) << size;
        std::memset(p, 0xa5, size);
        qs_free(p, size);
    }
}

TEST(Abi, MerkleRootReadsPackedLittleEndianTaps) {
    const quill::tap taps[] = {{-2, 70000, 1734260000123ULL}, {3, -4, 1ULL << 40}, {5, 6, 7}};
    std::uint8_t packed[3 * 16];
    // Each tap packs into 16 bytes: x and y as 32-bit little-endian two's complement, then t as
    // 64-bit little-endian. For example, x = -2 becomes fe ff ff ff.
    for (int i = 0; i < 3; ++i) {
        std::uint8_t* p = packed + 16 * i;
        const auto x = static_cast<std::uint32_t>(taps[i].x), y = static_cast<std::uint32_t>(taps[i].y);
        for (int b = 0; b < 4; ++b) p[b] = static_cast<std::uint8_t>(x >> (8 * b));
        for (int b = 0; b < 4; ++b) p[4 + b] = static_cast<std::uint8_t>(y >> (8 * b));
        for (int b = 0; b < 8; ++b) p[8 + b] = static_cast<std::uint8_t>(taps[i].t >> (8 * b));
    }
    std::array<std::uint8_t, 32> root{};
    ASSERT_EQ(qs_merkle_root(packed, 3, root.data()), 0);
    EXPECT_EQ(root, quill::merkle_root(taps));

    std::array<std::uint8_t, 32> empty;
    empty.fill(0xee);
    // With n = 0, a null taps pointer is accepted and the 0xee fill is overwritten with an
    // all-zero root.
    ASSERT_EQ(qs_merkle_root(nullptr, 0, empty.data()), 0);
    EXPECT_EQ(empty, (std::array<std::uint8_t, 32>{}));
}

// devnet checks these signatures with libsodium over messages it builds itself; so does this test.
TEST(Abi, SignedMessagesVerifyWithLibsodium) {
    init_sodium();
    std::array<std::uint8_t, 32> root;
    // Bytes 0xf0 ^ i lie mostly outside ASCII, which shows the root is appended raw rather than as
    // hex.
    for (int i = 0; i < 32; ++i) root[i] = static_cast<std::uint8_t>(0xf0 ^ i);
    const std::string session_id = "5f3c9a2e-0b1d-4c7e-9a8b-6d2f1e0c3b4a";
    const std::string nonce = "9f86d081884c7d659a2feaa0c55ad015";
    std::array<std::uint8_t, 64> sig{};
    ASSERT_EQ(qs_sign_session(seed.data(), reinterpret_cast<const std::uint8_t*>(session_id.data()),
                              static_cast<std::uint32_t>(session_id.size()), reinterpret_cast<const std::uint8_t*>(nonce.data()),
                              static_cast<std::uint32_t>(nonce.size()), root.data(), sig.data()),
              0);
    // Fields are joined by colons after a versioned prefix, and the 32 root bytes follow the last
    // colon as binary.
    std::string session_text = "tapquarry-session-v1:" + session_id + ":" + nonce + ":";
    session_text.append(root.begin(), root.end());
    const auto session_message = ascii(session_text);
    EXPECT_EQ(crypto_sign_verify_detached(sig.data(), session_message.data(), session_message.size(), public_key.data()), 0);

    const std::string address = "0:" + std::string(64, 'c');
    const std::string timestamp = "1734260000123";
    ASSERT_EQ(qs_sign_claim(seed.data(), reinterpret_cast<const std::uint8_t*>(address.data()),
                            static_cast<std::uint32_t>(address.size()), reinterpret_cast<const std::uint8_t*>(timestamp.data()),
                            static_cast<std::uint32_t>(timestamp.size()), sig.data()),
              0);
    const auto claim_message = ascii("tapquarry-claim-v1:" + address + ":" + timestamp);
    EXPECT_EQ(crypto_sign_verify_detached(sig.data(), claim_message.data(), claim_message.size(), public_key.data()), 0);

    const std::string app_id = "0x" + std::string(63, '0') + "7";
    ASSERT_EQ(qs_sign_start(seed.data(), reinterpret_cast<const std::uint8_t*>(address.data()),
                            static_cast<std::uint32_t>(address.size()), reinterpret_cast<const std::uint8_t*>(app_id.data()),
                            static_cast<std::uint32_t>(app_id.size()), 15000,
                            reinterpret_cast<const std::uint8_t*>(timestamp.data()),
                            static_cast<std::uint32_t>(timestamp.size()), sig.data()),
              0);
    // duration_ms is written as decimal text, so 15000 appears as five characters between app_id
    // and timestamp.
    const auto start_message = ascii("tapquarry-start-v1:" + address + ":" + app_id + ":15000:" + timestamp);
    EXPECT_EQ(crypto_sign_verify_detached(sig.data(), start_message.data(), start_message.size(), public_key.data()), 0);
}

TEST(Abi, HashExportsMatchLibsodium) {
    init_sodium();
    // 200 bytes spans more than one SHA-512 block, and an 80-byte key exceeds the 64-byte HMAC
    // block, so it must be hashed first.
    const auto message = random_bytes(200);
    const auto key = random_bytes(80);
    std::array<std::uint8_t, 64> ours{}, ref{};
    qs_sha512(message.data(), 200, ours.data());
    crypto_hash_sha512(ref.data(), message.data(), message.size());
    EXPECT_EQ(ours, ref);

    std::array<std::uint8_t, 32> mac{}, ref_mac{};
    qs_hmac_sha256(key.data(), 80, message.data(), 200, mac.data());
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, message.data(), message.size());
    crypto_auth_hmacsha256_final(&state, ref_mac.data());
    EXPECT_EQ(mac, ref_mac);
}

}  // namespace
