/*
 * Carries a value or an error message across module edges. result<T> holds one of the two in a
 * variant; result<void> holds only an optional error, so a default-constructed one means success.
 * value() throws std::bad_variant_access on a failure, and failure() may be called only when ok()
 * is false.
 */
#pragma once
// Small result type for module edges: a value or an error message, never an exception.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tapquarry {

struct error {
  std::string message;
};

template <class T>
class result {
 public:
  // The constructors are not explicit, so functions can simply return a T or error{"..."}.
  result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  result(error failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return m_state.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(m_state); }
  const T& value() const { return std::get<0>(m_state); }
  const error& failure() const { return std::get<1>(m_state); }

 private:
  std::variant<T, error> m_state;
};

template <>
class result<void> {
 public:
  result() = default;
  result(error failure) : m_failure(std::move(failure)) {}

  bool ok() const { return !m_failure.has_value(); }
  explicit operator bool() const { return ok(); }
  const error& failure() const { return *m_failure; }

 private:
  std::optional<error> m_failure;
};

}  // namespace tapquarry
