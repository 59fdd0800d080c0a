#pragma once
// Errors as values at module edges: a refusal carries the text the caller shows and, for contract
// refusals, the network's exit code.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace devnet {

struct error {
    std::string message;
    std::optional<int> exit_code;
    bool bad_input = false;  // the caller sent something malformed, as opposed to a refusal
};

template <class T>
class result {
public:
    result(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    result(error e) : m_value(std::in_place_index<1>, std::move(e)) {}

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(m_value); }
    const T& value() const { return std::get<0>(m_value); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

    const error& err() const { return std::get<1>(m_value); }

private:
    std::variant<T, error> m_value;
};

template <>
class result<void> {
public:
    result() = default;
    result(error e) : m_error(std::move(e)) {}
    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const error& err() const { return *m_error; }

private:
    std::optional<error> m_error;
};

inline error fail(std::string message, std::optional<int> exit_code = std::nullopt) {
    return error{std::move(message), exit_code, false};
}

inline error bad_input(std::string message) { return error{std::move(message), std::nullopt, true}; }

}  // namespace devnet
