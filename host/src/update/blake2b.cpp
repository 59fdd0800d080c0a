/*
 * Computes a BLAKE2b hash incrementally, with no key. The constructor folds the parameters into
 * the chain value, update() feeds whole blocks to compress() while holding the latest block back
 * in a buffer, and finish() counts and zero-pads that block, compresses it with the final flag,
 * and writes the chain words out.
 */
#include "blake2b.hpp"

#include <bit>
#include <cstring>
#include <utility>

namespace tapquarry::update {

namespace {

constexpr std::array<std::uint64_t, 8> iv = {
    0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f1ULL,
    0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL, 0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};

// One row per round of compress(), choosing which message words feed each of the eight G steps;
// twelve rows give twelve rounds.
constexpr std::uint8_t sigma[12][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3}};

// Callers pass only 16, 24, 32 and 63, so the left shift is never by 64.
inline std::uint64_t rotr(std::uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

inline std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

}  // namespace

blake2b_512::blake2b_512() : m_h(iv) {
  m_h[0] ^= 0x01010000ULL ^ digest_size;  // no key, fan-out and depth 1
}

void blake2b_512::compress(const std::uint8_t* block, bool last) {
  std::uint64_t m[16];
  // The counter of bytes hashed so far, including this block, goes into v12 and v13, and the last
  // block inverts v14.
  for (int i = 0; i < 16; ++i) m[i] = load64(block + 8 * i);
  // Sixteen named words rather than an array, so that the compiler keeps them all in registers.
  std::uint64_t v0 = m_h[0], v1 = m_h[1], v2 = m_h[2], v3 = m_h[3], v4 = m_h[4], v5 = m_h[5], v6 = m_h[6],
                v7 = m_h[7], v8 = iv[0], v9 = iv[1], v10 = iv[2], v11 = iv[3], v12 = iv[4] ^ m_counter_low,
                v13 = iv[5] ^ m_counter_high, v14 = last ? ~iv[6] : iv[6], v15 = iv[7];
// One G mixing step on a column or diagonal of the working words, with rotations of 32, 24, 16 and
// 63 bits.
#define TAPQUARRY_BLAKE2B_G(a, b, c, d, x, y) \
  a = a + b + (x);                             \
  d = rotr(d ^ a, 32);                         \
  c = c + d;                                   \
  b = rotr(b ^ c, 24);                         \
  a = a + b + (y);                             \
  d = rotr(d ^ a, 16);                         \
  c = c + d;                                   \
  b = rotr(b ^ c, 63);
  // Unrolled, the schedule indices become constants (gcc does not unroll this loop by itself).
#pragma GCC unroll 12
  for (const auto& s : sigma) {
    TAPQUARRY_BLAKE2B_G(v0, v4, v8, v12, m[s[0]], m[s[1]])
    TAPQUARRY_BLAKE2B_G(v1, v5, v9, v13, m[s[2]], m[s[3]])
    TAPQUARRY_BLAKE2B_G(v2, v6, v10, v14, m[s[4]], m[s[5]])
    TAPQUARRY_BLAKE2B_G(v3, v7, v11, v15, m[s[6]], m[s[7]])
    TAPQUARRY_BLAKE2B_G(v0, v5, v10, v15, m[s[8]], m[s[9]])
    TAPQUARRY_BLAKE2B_G(v1, v6, v11, v12, m[s[10]], m[s[11]])
    TAPQUARRY_BLAKE2B_G(v2, v7, v8, v13, m[s[12]], m[s[13]])
    TAPQUARRY_BLAKE2B_G(v3, v4, v9, v14, m[s[14]], m[s[15]])
  }
#undef TAPQUARRY_BLAKE2B_G
  // Feed-forward: each chain word takes in both of its matching working words, v[i] and v[i+8].
  m_h[0] ^= v0 ^ v8;
  m_h[1] ^= v1 ^ v9;
  m_h[2] ^= v2 ^ v10;
  m_h[3] ^= v3 ^ v11;
  m_h[4] ^= v4 ^ v12;
  m_h[5] ^= v5 ^ v13;
  m_h[6] ^= v6 ^ v14;
  m_h[7] ^= v7 ^ v15;
}

void blake2b_512::update(const std::uint8_t* data, std::size_t size) {
  // The byte counter spans two words, with a carry when the low word wraps: low 2^64 − 10 plus 20
  // gives 10, which is less than 20, so high goes up by one.
  auto count = [this](std::size_t bytes) {
    m_counter_low += bytes;
    if (m_counter_low < bytes) ++m_counter_high;
  };
  // The last block is compressed by finish() with the final flag, so a full buffer waits for more.
  if (m_buffered > 0) {
    std::size_t take = std::min(size, block_size - m_buffered);
    std::memcpy(m_buffer.data() + m_buffered, data, take);
    m_buffered += take;
    data += take;
    size -= take;
    // Input that only fills the buffer returns here, so a completely full buffer waits for
    // finish() or the next call.
    if (size == 0) return;
    // Counted before compressing, because the counter must include the block being compressed.
    count(block_size);
    compress(m_buffer.data(), false);
    m_buffered = 0;
  }
  // Strictly greater keeps the final full block back: input of exactly two blocks compresses one
  // and buffers the other.
  while (size > block_size) {
    count(block_size);
    compress(data, false);
    data += block_size;
    size -= block_size;
  }
  std::memcpy(m_buffer.data(), data, size);
  m_buffered = size;
}

std::array<std::uint8_t, blake2b_512::digest_size> blake2b_512::finish() {
  // The final count adds only the real bytes of the last block, not its padding, so 3 buffered
  // bytes add 3.
  m_counter_low += m_buffered;
  if (m_counter_low < m_buffered) ++m_counter_high;
  std::memset(m_buffer.data() + m_buffered, 0, block_size - m_buffered);
  compress(m_buffer.data(), true);
  std::array<std::uint8_t, digest_size> out{};
  // Byte i of the output is byte i % 8 of word i / 8, least significant first, so the words come
  // out little-endian.
  for (std::size_t i = 0; i < digest_size; ++i) out[i] = static_cast<std::uint8_t>(m_h[i / 8] >> (8 * (i % 8)));
  return out;
}

}  // namespace tapquarry::update
