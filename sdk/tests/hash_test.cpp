/*
 * Checks SHA-256, SHA-512, HMAC-SHA-256 and the hex routines against published vectors and against
 * libsodium as an independent reference. The libsodium comparisons sweep lengths, key sizes and
 * split points so every padding branch and every buffered-update path is reached. The hex tests
 * fix case handling and the exact inputs the decoder must refuse.
 */
#include <gtest/gtest.h>

#include <string>

#include "hex.hpp"
#include "hmac.hpp"
#include "sha256.hpp"
#include "sha512.hpp"
#include "test_support.hpp"

using namespace quill_test;

namespace {

// Pairs one message with both expected digests, so a single table drives both hash functions.
struct sha_vector {
    const char* name;
    std::string message;
    const char* sha256;
    const char* sha512;
};

// FIPS 180-4 example messages (NIST CSRC), incl. the two-block 448- and 896-bit ones.
TEST(Sha, NistVectors) {
    const sha_vector vectors[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
         "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {"one million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.name);
        const auto message = ascii(v.message);
        EXPECT_EQ(quill::hex_encode(quill::sha256_hash(message)), v.sha256);
        EXPECT_EQ(quill::hex_encode(quill::sha512_hash(message)), v.sha512);
    }
}

// Every length through the padding edges of both block sizes, fed whole and in uneven pieces.
TEST(Sha, MatchesLibsodiumForEveryLengthAndSplit) {
    init_sodium();
    // Lengths 0 to 300 cross the one-block padding limits, where the 0x80 byte plus the length
    // field stops fitting. That is 55 versus 56 bytes for SHA-256 and 111 versus 112 for SHA-512,
    // and the range also covers several full blocks of each.
    for (std::size_t length = 0; length <= 300; ++length) {
        SCOPED_TRACE(length);
        const auto message = random_bytes(length);
        std::array<std::uint8_t, 32> ref256;
        std::array<std::uint8_t, 64> ref512;
        crypto_hash_sha256(ref256.data(), message.data(), message.size());
        crypto_hash_sha512(ref512.data(), message.data(), message.size());
        EXPECT_EQ(quill::sha256_hash(message), ref256);
        EXPECT_EQ(quill::sha512_hash(message), ref512);

        quill::sha256 h256;
        quill::sha512 h512;
        std::size_t offset = 0;
        // Piece sizes run 1, 4, 13, 40, 51, 14, 43, 60, always between 1 and 70. The cuts fall at
        // offsets 1, 5, 18, 58, 109, 123, and so straddle both block sizes at uneven points.
        for (std::size_t piece = 1; offset < length; piece = piece * 3 % 70 + 1) {
            const std::size_t take = std::min(piece, length - offset);
            h256.update(quill::byte_view(message.data() + offset, take));
            h512.update(quill::byte_view(message.data() + offset, take));
            offset += take;
        }
        // The streamed result must equal the one-shot reference, which proves that partial blocks
        // carry over correctly between update calls.
        EXPECT_EQ(h256.finish(), ref256);
        EXPECT_EQ(h512.finish(), ref512);
    }
}

// RFC 4231 test cases 1-7; case 5 is checked in its truncated 128-bit form.
TEST(Hmac, Rfc4231Vectors) {
    struct vector {
        int id;
        std::vector<std::uint8_t> key;
        std::vector<std::uint8_t> data;
        const char* mac;
    };
    std::vector<std::uint8_t> key4;
    // Case 4's key is the 25 bytes 0x01 through 0x19.
    for (std::uint8_t b = 1; b <= 25; ++b) key4.push_back(b);
    const vector vectors[] = {
        {1, std::vector<std::uint8_t>(20, 0x0b), ascii("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {2, ascii("Jefe"), ascii("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {3, std::vector<std::uint8_t>(20, 0xaa), std::vector<std::uint8_t>(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {4, key4, std::vector<std::uint8_t>(50, 0xcd), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {5, std::vector<std::uint8_t>(20, 0x0c), ascii("Test With Truncation"), "a3b6167473100ee06e0c796c2955552b"},
        {6, std::vector<std::uint8_t>(131, 0xaa), ascii("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {7, std::vector<std::uint8_t>(131, 0xaa),
         ascii("This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
               "be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.id);
        const std::string mac = quill::hex_encode(quill::hmac_sha256(v.key, v.data));
        // Comparing only as many digits as expected lets case 5's 32 hex digits check the first 16
        // bytes of the full MAC; every other case compares all 64.
        EXPECT_EQ(mac.substr(0, std::string(v.mac).size()), v.mac);
    }
}

// Keys shorter than, equal to and longer than the 64-byte block.
TEST(Hmac, MatchesLibsodiumForKeyLengths) {
    init_sodium();
    // Keys longer than 64 bytes are hashed before use, so 63, 64 and 65 sit on that boundary, and
    // 0 checks an empty key.
    for (std::size_t key_length : {0u, 1u, 32u, 63u, 64u, 65u, 200u}) {
        SCOPED_TRACE(key_length);
        const auto key = random_bytes(key_length);
        // Message length grows with the key, from 5 bytes for key 0 up to 605 for key 200.
        const auto message = random_bytes(key_length * 3 + 5);
        crypto_auth_hmacsha256_state state;
        crypto_auth_hmacsha256_init(&state, key.data(), key.size());
        crypto_auth_hmacsha256_update(&state, message.data(), message.size());
        std::array<std::uint8_t, 32> ref;
        crypto_auth_hmacsha256_final(&state, ref.data());
        EXPECT_EQ(quill::hmac_sha256(key, message), ref);
    }
}

TEST(Hex, EncodesLowerCaseAndDecodesEitherCase) {
    const std::vector<std::uint8_t> data = {0x00, 0x01, 0x7f, 0x80, 0xab, 0xff};
    EXPECT_EQ(quill::hex_encode(data), "00017f80abff");
    // Decoding accepts mixed case, while encoding always emits lower case.
    EXPECT_EQ(quill::hex_decode("00017F80aBfF"), data);
    EXPECT_EQ(quill::hex_encode({}), "");
    // Empty text decodes to an empty vector, not to failure.
    EXPECT_EQ(quill::hex_decode(""), std::vector<std::uint8_t>{});
}

TEST(Hex, RefusesMalformedText) {
    // Odd length, non-hex digits, a leading space, a 0x prefix and a trailing newline are all
    // refused, so the decoder trims nothing.
    for (const char* text : {"0", "abc", "0g", "g0", " 00", "0x00", "00\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(quill::hex_decode(text).has_value());
    }
    // The fixed-size form needs exactly 2 * N digits, so 2 and 6 digits fail for N = 2 and only 4
    // succeed.
    EXPECT_FALSE(quill::hex_decode_fixed<2>("00").has_value());
    EXPECT_FALSE(quill::hex_decode_fixed<2>("000000").has_value());
    EXPECT_TRUE(quill::hex_decode_fixed<2>("0000").has_value());
}

}  // namespace
