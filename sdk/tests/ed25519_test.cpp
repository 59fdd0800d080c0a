#include <gtest/gtest.h>

#include "ed25519.hpp"
#include "edwards25519.hpp"
#include "rfc8032_vectors.hpp"
#include "test_support.hpp"

using namespace quill_test;
namespace ed = quill::ed25519;

namespace {

TEST(Ed25519, Rfc8032Vectors) {
    for (const auto& v : rfc8032::vectors) {
        SCOPED_TRACE(v.name);
        const auto seed = fixed<32>(v.secret);
        const auto message = bytes(v.message);
        const auto expected_key = fixed<32>(v.public_key);
        const auto expected_sig = fixed<64>(v.signature);
        EXPECT_EQ(ed::public_from_seed(seed), expected_key);
        EXPECT_EQ(ed::sign(seed, message), expected_sig);
        EXPECT_TRUE(ed::verify(expected_key, message, expected_sig));
    }
}

// libsodium is the independent implementation devnet verifies with: keys and signatures must agree
// byte for byte, and each side must accept the other's signatures.
TEST(Ed25519, AgreesWithLibsodium) {
    init_sodium();
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ed::seed seed;
        const auto seed_bytes = random_bytes(32);
        std::copy(seed_bytes.begin(), seed_bytes.end(), seed.begin());
        const auto message = random_bytes(static_cast<std::size_t>(rng()() % 400));

        std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> ref_pub;
        std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> ref_secret;
        crypto_sign_seed_keypair(ref_pub.data(), ref_secret.data(), seed.data());
        std::array<std::uint8_t, crypto_sign_BYTES> ref_sig;
        crypto_sign_detached(ref_sig.data(), nullptr, message.data(), message.size(), ref_secret.data());

        const auto pub = ed::public_from_seed(seed);
        const auto sig = ed::sign(seed, message);
        ASSERT_EQ(pub, ref_pub);
        ASSERT_EQ(sig, ref_sig);
        EXPECT_EQ(crypto_sign_verify_detached(sig.data(), message.data(), message.size(), pub.data()), 0);
        EXPECT_TRUE(ed::verify(pub, message, ref_sig));
    }
}

// Any single flipped bit in key, message or signature must fail.
TEST(Ed25519, VerifyRefusesEveryFlippedBit) {
    const auto& v = rfc8032::vectors[2];  // TEST 3: a two-byte message keeps the loop short
    const auto key = fixed<32>(v.public_key);
    const auto message = bytes(v.message);
    const auto sig = fixed<64>(v.signature);
    ASSERT_TRUE(ed::verify(key, message, sig));

    for (int bit = 0; bit < 512; ++bit) {
        auto bad = sig;
        bad[bit / 8] ^= static_cast<std::uint8_t>(1 << (bit % 8));
        EXPECT_FALSE(ed::verify(key, message, bad)) << "signature bit " << bit;
    }
    for (int bit = 0; bit < 256; ++bit) {
        auto bad = key;
        bad[bit / 8] ^= static_cast<std::uint8_t>(1 << (bit % 8));
        EXPECT_FALSE(ed::verify(bad, message, sig)) << "key bit " << bit;
    }
    for (std::size_t bit = 0; bit < message.size() * 8; ++bit) {
        auto bad = message;
        bad[bit / 8] ^= static_cast<std::uint8_t>(1 << (bit % 8));
        EXPECT_FALSE(ed::verify(key, bad, sig)) << "message bit " << bit;
    }
    EXPECT_FALSE(ed::verify(key, {}, sig)) << "shortened message";
}

// S + L describes the same point equation; RFC 8032 demands S < L so signatures are not malleable.
TEST(Ed25519, VerifyRefusesNonCanonicalS) {
    const auto& v = rfc8032::vectors[0];
    const auto key = fixed<32>(v.public_key);
    auto sig = fixed<64>(v.signature);
    const auto order = fixed<32>("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    unsigned carry = 0;
    for (int i = 0; i < 32; ++i) {
        const unsigned sum = sig[32 + i] + order[i] + carry;
        sig[32 + i] = static_cast<std::uint8_t>(sum);
        carry = sum >> 8;
    }
    ASSERT_EQ(carry, 0u);
    EXPECT_FALSE(ed::verify(key, {}, sig));
}

TEST(Edwards, DecodeRefusesInvalidEncodings) {
    struct encoding {
        const char* why;
        const char* hex;
    };
    const encoding invalid[] = {
        // y = p + 1: the identity's y written non-canonically.
        {"y >= p", "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"},
        // y = 2: y^2 - 1 over d y^2 + 1 has no square root.
        {"not on the curve", "0200000000000000000000000000000000000000000000000000000000000000"},
        // y = 1 gives x = 0, which has no negative form.
        {"x = 0 with the sign bit", "0100000000000000000000000000000000000000000000000000000000000080"},
    };
    for (const auto& e : invalid) {
        SCOPED_TRACE(e.why);
        quill::edwards::point p;
        EXPECT_FALSE(quill::edwards::decode(p, fixed<32>(e.hex).data()));
    }
    quill::edwards::point identity;
    EXPECT_TRUE(quill::edwards::decode(identity, fixed<32>("0100000000000000000000000000000000000000000000000000000000000000").data()));
}

// Decoding then encoding returns the same bytes for real public keys (both signs of x occur).
TEST(Edwards, EncodeInvertsDecode) {
    for (const auto& v : rfc8032::vectors) {
        SCOPED_TRACE(v.name);
        const auto key = fixed<32>(v.public_key);
        quill::edwards::point p;
        ASSERT_TRUE(quill::edwards::decode(p, key.data()));
        std::array<std::uint8_t, 32> again;
        quill::edwards::encode(again.data(), p);
        EXPECT_EQ(again, key);
    }
}

}  // namespace
