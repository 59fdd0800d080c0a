// Native figures for comparison with the wasm build: medians of key generation and of signing one
// 15-second session (root over its taps, then the session message).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "quill_abi.h"

namespace {

constexpr int rounds = 300;
constexpr int session_taps = 150;  // 15 s at the 10 taps/s ceiling

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // With an even count this takes the upper middle: index 150 of 300.
    return v[v.size() / 2];
}

template <class F>
double time_us(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    // A fixed seed gives the same key seeds and tap bytes on every run, so figures compare between
    // builds.
    std::mt19937 rng(7);
    auto fill = [&](std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(rng());
    };

    std::uint8_t seed[32], pub[32];
    fill(seed, 32);
    // The first call is timed on its own, since the printout attributes building the base table to
    // it; the later calls are timed in the loop.
    const double first_keygen = time_us([&] { qs_keypair_from_seed(seed, pub); });

    std::vector<double> keygen, session;
    for (int r = 0; r < rounds; ++r) {
        fill(seed, 32);
        keygen.push_back(time_us([&] { qs_keypair_from_seed(seed, pub); }));
    }

    // Each tap is 16 bytes: 8 random bytes, then an 8-byte little-endian millisecond stamp.
    std::vector<std::uint8_t> taps(16 * session_taps);
    const char session_id[] = "0f6a3c9e-5b1d-4e2a-8c7f-3d9b1a6e2c40";
    const char nonce[] = "4f1c8e2a9b7d3f6e0a5c1b8d2e9f7a3c";
    std::uint8_t root[32], sig[64];
    for (int r = 0; r < rounds; ++r) {
        // Each round's session starts 15000 ms after the last one, with taps 100 ms apart, so 150
        // taps span 14900 ms.
        const std::uint64_t start_ms = 1734260000000ULL + 15000ULL * r;
        for (int i = 0; i < session_taps; ++i) {
            std::uint8_t* t = taps.data() + 16 * i;
            fill(t, 8);
            const std::uint64_t ms = start_ms + 100ULL * i;
            for (int b = 0; b < 8; ++b) t[8 + b] = static_cast<std::uint8_t>(ms >> (8 * b));
        }
        // Only the root and the signing are timed, not the filling of the taps.
        session.push_back(time_us([&] {
            qs_merkle_root(taps.data(), session_taps, root);
            // sizeof - 1 leaves out the terminating null, so only the characters of the text are
            // passed.
            qs_sign_session(seed, reinterpret_cast<const std::uint8_t*>(session_id), sizeof session_id - 1,
                            reinterpret_cast<const std::uint8_t*>(nonce), sizeof nonce - 1, root, sig);
        }));
    }

    std::printf("native first key generation (builds the base table): %.1f us\n", first_keygen);
    std::printf("native key generation median: %.1f us (%d runs)\n", median(keygen), rounds);
    std::printf("native session signing median (%d taps): %.1f us (%d runs)\n", session_taps, median(session), rounds);
    return 0;
}
