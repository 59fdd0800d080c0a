// Who may change a wallet's records. A wallet with a registered mining key proves each write with a
// signature by one of its keys; a wallet without one is a play-only guest's, whose writes are taken
// unsigned but never ranked, and which may not post to ranked lists at all.
#pragma once

#include <string>
#include <string_view>

#include "chain/clock.hpp"
#include "chain/crypto.hpp"
#include "chain/network.hpp"
#include "http/message.hpp"
#include "store/database.hpp"

namespace devnet::api {

// What a write may touch: the hour bank (guests too) or something ranked (only a proven owner).
enum class write_scope { hour_bank, ranked };

inline constexpr std::string_view key_header = "x-tapquarry-key";
inline constexpr std::string_view timestamp_header = "x-tapquarry-timestamp";
inline constexpr std::string_view signature_header = "x-tapquarry-signature";

// "tapquarry-write-v1:" method ":" target ":" hex(SHA-256(body)) ":" timestamp, with the target as
// sent (path and query) and the timestamp as the decimal text of the header.
chain::bytes write_message(std::string_view method, std::string_view target, std::string_view body,
                           std::string_view timestamp);

class write_guard {
public:
    write_guard(store::database& db, const chain::clock& clock, chain::network& network);

    // Throws api_error (401 with a code for a missing, invalid, stale or replayed proof; 403 for a
    // guest's ranked write) unless `req` may change `wallet`'s records. Call after the body was checked.
    void check(const http::request& req, const std::string& wallet, write_scope scope);

    static constexpr std::int64_t window_ms = 60'000;

private:
    void remember(const std::string& proof_id);

    store::database& db_;
    const chain::clock& clock_;
    chain::network& network_;
};

} // namespace devnet::api
