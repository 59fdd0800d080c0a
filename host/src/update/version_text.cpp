#include "version_text.hpp"

#include <array>
#include <charconv>

namespace tapquarry::update {

namespace {

std::array<long long, 3> leading_parts(std::string_view text) {
  std::array<long long, 3> parts{};
  for (auto& part : parts) {
    auto dot = text.find('.');
    auto piece = text.substr(0, dot);
    long long number = 0;
    auto [end, failure] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    part = (failure == std::errc() && end == piece.data() + piece.size()) ? number : 0;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace

int compare_versions(std::string_view a, std::string_view b) {
  auto left = leading_parts(a);
  auto right = leading_parts(b);
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace tapquarry::update
