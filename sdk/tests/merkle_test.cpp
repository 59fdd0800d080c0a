/*
 * Rebuilds the tap Merkle tree independently with libsodium and hand-laid bytes, then compares
 * roots and the exact message layouts with the library. A leaf hashes a 0x00 byte plus 16
 * little-endian tap bytes, and an inner node hashes a 0x01 byte plus both child digests. Leaf and
 * node inputs therefore differ in their first byte.
 */
#include <gtest/gtest.h>

#include "merkle.hpp"
#include "messages.hpp"
#include "test_support.hpp"

using namespace quill_test;

namespace {

using digest = std::array<std::uint8_t, 32>;

// Reference hashing through libsodium, with the leaf bytes laid out by hand.
digest ref_leaf(std::int32_t x, std::int32_t y, std::uint64_t t) {
    // 17 bytes in all: the 0x00 tag, then x, y and t, filled by the loops below.
    std::uint8_t leaf[17] = {0x00};
    const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
    for (int i = 0; i < 4; ++i) leaf[1 + i] = static_cast<std::uint8_t>(ux >> (8 * i));
    for (int i = 0; i < 4; ++i) leaf[5 + i] = static_cast<std::uint8_t>(uy >> (8 * i));
    for (int i = 0; i < 8; ++i) leaf[9 + i] = static_cast<std::uint8_t>(t >> (8 * i));
    digest out;
    crypto_hash_sha256(out.data(), leaf, sizeof leaf);
    return out;
}

digest ref_node(const digest& left, const digest& right) {
    // Only the first byte is set to the 0x01 tag; the children fill bytes 1 to 32 and 33 to 64.
    std::uint8_t joined[65] = {0x01};
    std::copy(left.begin(), left.end(), joined + 1);
    std::copy(right.begin(), right.end(), joined + 33);
    digest out;
    crypto_hash_sha256(out.data(), joined, sizeof joined);
    return out;
}

// Negative coordinates and a t above 2^32 catch sign and width mistakes in the leaf layout.
const quill::tap taps[] = {
    {120, 340, 1734260000123ULL},
    {-5, 0, 1734260000456ULL},
    {2147483647, -2147483647 - 1, 1734260000789ULL},
    {0, 1, 1734260001000ULL},
    {-1, -1, 0xfedcba9876543210ULL},
};

TEST(Merkle, RootMatchesIndependentTree) {
    digest l[5];
    for (int i = 0; i < 5; ++i) l[i] = ref_leaf(taps[i].x, taps[i].y, taps[i].t);
    struct row {
        std::size_t n;
        digest expected;
    };
    // Odd last nodes go up unchanged: L2 for three taps, L4 for five.
    const row rows[] = {
        {0, digest{}},
        {1, l[0]},
        {2, ref_node(l[0], l[1])},
        {3, ref_node(ref_node(l[0], l[1]), l[2])},
        {5, ref_node(ref_node(ref_node(l[0], l[1]), ref_node(l[2], l[3])), l[4])},
    };
    // Row 0 expects the all-zero digest, so an empty span hashes nothing.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(quill::merkle_root(std::span<const quill::tap>(taps, r.n)), r.expected);
    }
}

TEST(Merkle, OrderOfTapsMatters) {
    const quill::tap swapped[] = {taps[1], taps[0]};
    // Swapping two leaves must change the root, so the tree depends on the order of taps and not
    // just on which taps are present.
    EXPECT_NE(quill::merkle_root(swapped), quill::merkle_root(std::span<const quill::tap>(taps, 2)));
}

TEST(Messages, LayoutsAreExact) {
    digest root;
    for (int i = 0; i < 32; ++i) root[i] = static_cast<std::uint8_t>(i);
    std::string expected_session = "tapquarry-session-v1:sess-42:00ff00ff00ff00ff00ff00ff00ff00ff:";
    expected_session.append(root.begin(), root.end());
    // The nonce is signed as its characters, while the root follows the final colon as raw bytes.
    EXPECT_EQ(quill::session_message("sess-42", "00ff00ff00ff00ff00ff00ff00ff00ff", root), ascii(expected_session));

    EXPECT_EQ(quill::claim_message("0:" + std::string(64, 'a'), "1734260000123"),
              ascii("tapquarry-claim-v1:0:" + std::string(64, 'a') + ":1734260000123"));
}

}  // namespace
