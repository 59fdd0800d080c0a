/*
 * Compares dotted numeric versions as digit strings rather than integers, so parts of any length
 * compare correctly. It also checks that a text is a release version made of three or four
 * digit-only parts.
 */
#include "version_text.hpp"

#include <algorithm>
#include <array>

namespace tapquarry::update {

namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The part's digits without leading zeros; "" stands for 0, and so does anything that is not digits.
std::string_view number_part(std::string_view part) {
  if (!all_digits(part)) return {};
  // Example: "007" gives "7" and "000" gives "", which stands for zero. So "0" and "00" compare
  // equal.
  return part.substr(std::min(part.find_first_not_of('0'), part.size()));
}

// Only the first three parts count, and a missing or non-numeric part is zero. So "1.6" equals
// "1.6.0", and any fourth part is ignored.
std::array<std::string_view, 3> leading_parts(std::string_view text) {
  std::array<std::string_view, 3> parts{};
  for (auto& part : parts) {
    auto dot = text.find('.');
    part = number_part(text.substr(0, dot));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

// Digit strings without leading zeros: the longer one is the larger number.
int compare_numbers(std::string_view a, std::string_view b) {
  // Example: "10" against "9" returns 1 because the longer string wins. Equal lengths fall back to
  // comparing the characters.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int order = a.compare(b);
  return (order > 0) - (order < 0);
}

}  // namespace

int compare_versions(std::string_view a, std::string_view b) {
  auto left = leading_parts(a);
  auto right = leading_parts(b);
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (int order = compare_numbers(left[i], right[i]); order != 0) return order;
  }
  return 0;
}

bool is_release_version(std::string_view text) {
  // Texts longer than 64 characters are refused before any part is looked at.
  if (text.size() > 64) return false;
  int parts = 0;
  while (true) {
    auto dot = text.find('.');
    if (!all_digits(text.substr(0, dot))) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // Empty parts fail all_digits, so "1..2" and "1.2." are refused.
  return parts == 3 || parts == 4;
}

}  // namespace tapquarry::update
