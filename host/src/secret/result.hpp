#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tapquarry::secret {

enum class ErrorCode {
    key_file_unusable,     // cannot be read, created or is not a regular file
    key_file_permissions,  // group or others may read or write it
    key_file_size,         // not exactly the key's size
    crypto_unavailable,    // libsodium failed to initialise
    no_data_directory,     // no home or data directory, or a bad application identifier
    malformed,             // not a protected text, or broken base64
    unknown_version,       // a protected text of a format this build does not know
    not_authentic,         // tampered, or protected with another key file
};

struct Error {
    ErrorCode code;
    std::string message;  // never holds key material or plain text
};

// The value, or why there is none. No exceptions leave this module.
template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

}  // namespace tapquarry::secret
