#pragma once
// The simulated network: wallets, their miner contracts, mining sessions, epochs and rewards.
// All state lives in SQLite; all time comes from the injected clock.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "chain/clock.hpp"
#include "chain/merkle.hpp"
#include "common/result.hpp"
#include "store/database.hpp"

namespace devnet::chain {

// Contract refusal codes carried as exit_code.
inline constexpr int exit_key_not_registered = 402;
inline constexpr int exit_claim_refused = 52;
inline constexpr int exit_session_running = 60;
inline constexpr int exit_cooldown = 61;
inline constexpr int exit_start_refused = 53;

struct network_config {
    std::int64_t epoch_seconds = 330;          // short epoch
    std::int64_t long_epoch_seconds = 86400;
    std::int64_t tap_allowance = 70;           // credited taps per short epoch
    std::int64_t cooldown_ms = 2000;           // after a session result
    std::int64_t submit_grace_ms = 30000;      // after a session's end, before it is removed
    std::int64_t tap_slack_ms = 2000;          // taps may be stamped this long after the end
    std::int64_t taps_per_second = 10;         // plausible rate: max taps = duration × this
    std::int64_t min_duration_ms = 1000;
    std::int64_t max_duration_ms = 600000;
    std::int64_t reward_per_tap_nano = 1'000'000;
    std::int64_t claim_window_ms = 60000;      // claim and start timestamps must be this close to the clock
    std::int64_t claim_spacing_ms = 1000;
    std::int64_t closed_session_retention_ms = 3'600'000;
};

// A short epoch: epochs are `epoch_seconds` long and aligned to Unix time.
struct epoch_info {
    std::int64_t number = 0;       // short epochs since 1970
    std::int64_t start_ms = 0;
    std::int64_t reset_at_ms = 0;  // when the next one begins
    double progress_pct = 0;       // share of the epoch gone, 0 up to (not including) 100
};

struct wallet_info {
    std::string name;
    std::string wallet_address;
    std::string miner_address;
    std::int64_t liquid_nano = 0;
};

struct miner_state {
    std::string address;
    std::string wallet_name;
    std::uint64_t tap_sum = 0;
    std::uint64_t tap_sum_5m = 0;
    std::uint64_t epoch_start = 0;       // Unix s, the current (short) mining epoch
    std::uint64_t epoch_5m_start = 0;    // Unix s, the same short epoch, under its older name
    std::uint64_t long_epoch_start = 0;  // Unix s, long epoch (UTC day)
    std::int64_t locked_nano = 0;      // accrued, not yet claimed
    bool key_registered = false;
    bool session_active = false;
};

struct mining_key {
    std::string app_id;
    std::string public_key;
    std::string user_id;
    std::int64_t registered_at_ms = 0;
};

struct can_start_answer {
    bool can_start = false;
    std::string reason;  // "ready", "session_open", "cooldown", "key_not_registered"
};

struct session_ticket {
    std::string session_id;
    std::string nonce;
    std::int64_t started_at_ms = 0;
    std::int64_t ends_at_ms = 0;
    std::int64_t max_taps = 0;
};

struct submit_answer {
    bool accepted = false;
    std::int64_t credited = 0;
    std::string reason;
};

struct claim_answer {
    std::int64_t claimed_nano = 0;
    std::int64_t liquid_nano = 0;
};

struct session_event {
    std::int64_t seq = 0;
    std::string action;
    nlohmann::json data;
    std::optional<std::string> error;
    bool final = false;  // the session is over; subscribers get "complete" after it

    nlohmann::json to_json() const;
};

class network {
public:
    using event_listener = std::function<void(const std::string& session_id, const session_event&)>;

    network(store::database& db, const clock& clock, network_config config);

    void set_event_listener(event_listener listener) { m_listener = std::move(listener); }
    const network_config& config() const { return m_config; }

    // The short epoch now.
    epoch_info short_epoch() const { return short_epoch_at(m_clock.now_ms()); }

    // Wallets. Creating an existing wallet returns it unchanged.
    result<wallet_info> create_wallet(std::string_view name);
    std::optional<wallet_info> find_wallet(std::string_view name);
    std::optional<wallet_info> find_wallet_by_address(std::string_view wallet_address);
    std::vector<wallet_info> wallets();

    // Mining keys: one public key per (wallet, app id); registering again replaces it.
    result<void> register_key(std::string_view wallet_name, std::string_view app_id, std::string_view public_key,
                              std::string_view user_id);
    std::vector<mining_key> keys_of(std::string_view wallet_name);
    result<bool> keys_propagated(std::string_view address, std::string_view public_key, std::string_view app_id);

    result<std::string> miner_address_by_wallet_name(std::string_view name);
    result<miner_state> miner(std::string_view address);
    // Taps credited to the miner by sessions accepted during the current UTC day.
    result<std::uint64_t> taps_credited_today(std::string_view address);

    result<can_start_answer> can_start(std::string_view address, std::string_view public_key);
    // The start is signed with the mining key over `address`, `app_id`, `duration_ms` and
    // `timestamp` (exactly as the client signed them); each start must be newer than the last.
    result<session_ticket> start_session(std::string_view address, std::string_view public_key,
                                         std::int64_t duration_ms, std::string_view app_id,
                                         std::string_view timestamp, std::string_view signature_hex);
    result<submit_answer> submit_session(std::string_view session_id, const std::vector<tap>& taps,
                                         std::string_view root_hex, std::string_view signature_hex,
                                         bool inject_rejection);
    // `address` and `timestamp` exactly as the client signed them.
    result<claim_answer> claim_reward(std::string_view address, std::string_view public_key,
                                      std::string_view timestamp, std::string_view signature_hex);
    result<std::int64_t> liquid_balance(std::string_view wallet_address);

    // Every event of a session so far, in order.
    result<std::vector<session_event>> session_events(std::string_view session_id);

    // Removes sessions whose result is overdue and forgets long-closed ones.
    void sweep();

private:
    struct miner_row;
    struct session_row;

    std::optional<miner_row> load_miner(std::string_view address);
    std::optional<session_row> load_session(std::string_view session_id);
    std::optional<session_row> open_session_of(std::string_view address);
    std::optional<std::string> registered_key(std::string_view wallet_name, std::string_view app_id);
    bool key_registered_anywhere(std::string_view wallet_name, std::string_view public_key);
    void expire_overdue(std::string_view address);
    void close_session(const session_row& s, std::string_view state, std::int64_t credited, std::int64_t at_ms);
    void append_event(std::string_view session_id, std::string action, nlohmann::json data,
                      std::optional<std::string> error, bool final);
    void flush_events();
    epoch_info short_epoch_at(std::int64_t now_ms) const;
    std::uint64_t long_epoch_start(std::int64_t now_ms) const;

    store::database& m_db;
    const clock& m_clock;
    network_config m_config;
    event_listener m_listener;
    std::vector<std::pair<std::string, session_event>> m_pending_events;
};

}  // namespace devnet::chain
