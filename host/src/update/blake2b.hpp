#pragma once
// BLAKE2b-512 (RFC 7693), unkeyed: the prehash of minisign signatures. Whole blocks are compressed
// straight from the caller's buffer; only a partial block is copied.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tapquarry::update {

class blake2b_512 {
 public:
  static constexpr std::size_t block_size = 128;
  static constexpr std::size_t digest_size = 64;

  blake2b_512();
  void update(const std::uint8_t* data, std::size_t size);
  std::array<std::uint8_t, digest_size> finish();

 private:
  void compress(const std::uint8_t* block, bool last);

  std::array<std::uint64_t, 8> m_h;
  std::uint64_t m_counter_low = 0;
  std::uint64_t m_counter_high = 0;
  std::array<std::uint8_t, block_size> m_buffer{};
  std::size_t m_buffered = 0;
};

}  // namespace tapquarry::update
