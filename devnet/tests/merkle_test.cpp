// Session roots against vectors computed by an independent implementation (Python's hashlib), so a
// layout slip on either side of the protocol shows up here.
#include <gtest/gtest.h>

#include "chain/merkle.hpp"

namespace devnet::chain {
namespace {

// Base timestamp; every tap time in the cases is an offset from it.
constexpr std::uint64_t t0 = 1734150000000;

struct root_case {
    const char* name;
    std::vector<tap> taps;
    const char* root;
};

TEST(SessionRoot, MatchesIndependentVectors) {
    std::vector<tap> five;
    // Tap i is (10·i, -i, t0 + 7·i): x runs from 0 to 40, y from 0 to -4, and the times are 7
    // apart.
    for (int i = 0; i < 5; ++i) five.push_back({i * 10, -i, t0 + static_cast<std::uint64_t>(i) * 7});
    const root_case cases[] = {
        {"no taps", {}, "0000000000000000000000000000000000000000000000000000000000000000"},
        {"one tap is its leaf", {{1, 2, t0}}, "6779a7ab40d7a3b43e6f762cc69d5788d9375f9835a46e6c7b1272dd137956b1"},
        {"two taps", {{1, 2, t0}, {3, 4, t0 + 100}}, "f455432412271f78fb52d88a1d1dcb6a21befbeeb9126c098e63f18149e7dd21"},
        {"odd node carried up, negative x", {{1, 2, t0}, {3, 4, t0 + 100}, {-5, 640, t0 + 250}},
         "ef8c76b00d958976e6305ba194b543fd9e7d55271f8114fd31f0760a2ec888db"},
        {"five taps", five, "4d0ee3351e9032518fb707bba2196627900a8c1d81fdfbc3b121f14b71e17ac1"},
    };
    // Roots are compared as hex text, so a failure prints both values readably.
    for (const auto& c : cases) EXPECT_EQ(to_hex(session_root(c.taps)), c.root) << c.name;
}

// Swapping the two taps changes the root, so the root depends on tap order and not just on which
// taps are present.
TEST(SessionRoot, OrderOfTapsMatters) {
    std::vector<tap> a{{1, 2, t0}, {3, 4, t0}};
    std::vector<tap> b{{3, 4, t0}, {1, 2, t0}};
    EXPECT_NE(session_root(a), session_root(b));
}

}  // namespace
}  // namespace devnet::chain
