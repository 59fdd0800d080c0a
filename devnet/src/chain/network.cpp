/*
 * Runs the simulated network on a SQLite store: wallets each paired with one miner row, mining
 * keys per wallet and app id, timed tap sessions, tap credit per short epoch, and reward claims.
 * Public calls normalise their inputs, read rows through load_miner or load_session, and write
 * related changes inside one transaction. Calls that touch sessions first let expire_overdue
 * remove the miner's open session once its submit grace has run out. Session changes append
 * numbered rows to session_events and queue them in m_pending_events; flush_events hands the queue
 * to the listener only after the commit. Epoch boundaries are computed from the injected clock
 * rather than kept in a table.
 */
#include "chain/network.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "chain/formats.hpp"

namespace devnet::chain {
namespace {

// Each statement uses IF NOT EXISTS, so running the schema on an existing database leaves its
// tables and rows as they are; sessions_by_state serves the lookups of open sessions by state and
// miner.
constexpr std::string_view schema = R"sql(
CREATE TABLE IF NOT EXISTS wallets (
    name           TEXT PRIMARY KEY,
    wallet_address TEXT NOT NULL UNIQUE,
    liquid_nano    INTEGER NOT NULL DEFAULT 0,
    created_at_ms  INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS miners (
    address           TEXT PRIMARY KEY,
    wallet_name       TEXT NOT NULL UNIQUE REFERENCES wallets(name),
    tap_sum           INTEGER NOT NULL DEFAULT 0,
    tap_sum_5m        INTEGER NOT NULL DEFAULT 0,
    epoch_5m_start    INTEGER NOT NULL DEFAULT 0,  -- short epoch that tap_sum_5m belongs to
    locked_nano       INTEGER NOT NULL DEFAULT 0,
    cooldown_until_ms INTEGER NOT NULL DEFAULT 0,
    last_claim_at_ms  INTEGER NOT NULL DEFAULT 0,
    last_claim_ts     INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS miner_daily_taps (
    miner_address TEXT NOT NULL REFERENCES miners(address),
    day_start     INTEGER NOT NULL,  -- long epoch (UTC day) of the acceptance, Unix s
    taps          INTEGER NOT NULL,
    PRIMARY KEY (miner_address, day_start)
);
CREATE TABLE IF NOT EXISTS mining_keys (
    wallet_name      TEXT NOT NULL REFERENCES wallets(name),
    app_id           TEXT NOT NULL,
    public_key       TEXT NOT NULL,
    user_id          TEXT NOT NULL DEFAULT '',
    registered_at_ms INTEGER NOT NULL,
    PRIMARY KEY (wallet_name, app_id)
);
CREATE TABLE IF NOT EXISTS sessions (
    id            TEXT PRIMARY KEY,
    miner_address TEXT NOT NULL REFERENCES miners(address),
    public_key    TEXT NOT NULL,
    app_id        TEXT NOT NULL,
    nonce         TEXT NOT NULL,
    started_at_ms INTEGER NOT NULL,
    ends_at_ms    INTEGER NOT NULL,
    max_taps      INTEGER NOT NULL,
    state         TEXT NOT NULL,  -- open, finished, removed
    credited      INTEGER NOT NULL DEFAULT 0,
    closed_at_ms  INTEGER
);
CREATE INDEX IF NOT EXISTS sessions_by_state ON sessions(state, miner_address);
CREATE TABLE IF NOT EXISTS session_starts (
    miner_address TEXT PRIMARY KEY REFERENCES miners(address),
    last_ts       INTEGER NOT NULL  -- timestamp of the last signed start, Unix ms
);
CREATE TABLE IF NOT EXISTS session_events (
    session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
    seq        INTEGER NOT NULL,
    action     TEXT NOT NULL,
    data       TEXT NOT NULL,
    error      TEXT,
    final      INTEGER NOT NULL,
    PRIMARY KEY (session_id, seq)
);
)sql";

// Division rounding toward minus infinity, unlike C++ truncation: floor_div(1500, 1000) is 1 and
// floor_div(-1, 1000) is -((1 + 999) / 1000) = -1, so times before 1970 land in the epoch that
// contains them; b must be positive.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A signed timestamp: decimal Unix ms, as the client sent and signed it.
std::optional<std::int64_t> parse_timestamp(std::string_view text) {
    // At most 15 digits keeps the value below 10^15, far inside int64, so the loop below cannot
    // overflow; a sign, spaces or an empty string are refused.
    if (text.empty() || text.size() > 15 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t ts = 0;
    // Plain decimal accumulation, so leading zeros are accepted: "0042" gives 42, while the
    // signature still covers the string exactly as sent.
    for (char c : text) ts = ts * 10 + (c - '0');
    return ts;
}

// Every wallet read selects these columns and appends its condition, so wallet_at stays in step.
std::string wallet_query(std::string_view rest) {
    return "SELECT w.name, w.wallet_address, m.address, w.liquid_nano FROM wallets w JOIN miners m ON "
           "m.wallet_name = w.name " +
           std::string(rest);
}

// Column order must match wallet_query: name, wallet address, miner address, liquid balance.
wallet_info wallet_at(const store::statement& st) { return {st.text(0), st.text(1), st.text(2), st.int64(3)}; }

}  // namespace

// One miners row, fields in the column order load_miner selects them.
struct network::miner_row {
    std::string address;
    std::string wallet_name;
    std::int64_t tap_sum = 0;
    std::int64_t tap_sum_5m = 0;
    std::int64_t epoch_5m_start = 0;
    std::int64_t locked_nano = 0;
    std::int64_t cooldown_until_ms = 0;
    std::int64_t last_claim_at_ms = 0;
    std::int64_t last_claim_ts = 0;
};

// One sessions row as load_session reads it; state holds "open", "finished" or "removed", and the
// credited and closed_at_ms columns are not loaded.
struct network::session_row {
    std::string id;
    std::string miner_address;
    std::string public_key;
    std::string app_id;
    std::string nonce;
    std::int64_t started_at_ms = 0;
    std::int64_t ends_at_ms = 0;
    std::int64_t max_taps = 0;
    std::string state;
};

// An absent error is written as JSON null, so every event object has the same four keys.
nlohmann::json session_event::to_json() const {
    return nlohmann::json{{"seq", seq},
                          {"action", action},
                          {"data", data},
                          {"error", error ? nlohmann::json(*error) : nlohmann::json(nullptr)}};
}

// The schema runs on every construction, so the database is usable right after the network is
// built.
network::network(store::database& db, const clock& clock, network_config config)
    : m_db(db), m_clock(clock), m_config(config) {
    m_db.exec(schema);
}

// Example with 330 s epochs and now_ms = 1,000,000: length 330,000, number 3, start 990,000, reset
// at 1,320,000.
epoch_info network::short_epoch_at(std::int64_t now_ms) const {
    auto length_ms = m_config.epoch_seconds * 1000;
    epoch_info e;
    e.number = floor_div(now_ms, length_ms);
    e.start_ms = e.number * length_ms;
    e.reset_at_ms = e.start_ms + length_ms;
    // Continuing the example: (1,000,000 - 990,000) * 100 / 330,000 ≈ 3.03 percent; floor_div
    // keeps the result in [0, 100).
    e.progress_pct = static_cast<double>(now_ms - e.start_ms) * 100.0 / static_cast<double>(length_ms);
    return e;
}

// Converts to whole seconds first, then rounds down to a multiple of the long epoch: now_ms
// 90,000,000 gives 90,000 s, which lands on day start 86,400.
std::uint64_t network::long_epoch_start(std::int64_t now_ms) const {
    auto s = floor_div(now_ms, 1000);
    return static_cast<std::uint64_t>(floor_div(s, m_config.long_epoch_seconds) * m_config.long_epoch_seconds);
}

// ---- wallets and keys -------------------------------------------------------------------------

result<wallet_info> network::create_wallet(std::string_view raw_name) {
    // Names are normalised before validation, so inputs differing only in ways
    // normalise_wallet_name removes map to the same wallet.
    auto name = normalise_wallet_name(raw_name);
    if (!is_valid_wallet_name(name))
        return bad_input("wallet names are 1-64 characters of a-z, 0-9, '.', '_' and '-', starting with a letter or digit");
    // Creating an existing wallet is not an error; the stored row, with its current balance, is
    // returned and nothing is written.
    if (auto existing = find_wallet(name)) return *existing;
    wallet_info w{name, derive_wallet_address(name), derive_miner_address(name), 0};
    // Both rows go in one transaction: wallet reads join wallets to miners, so a wallet without
    // its miner row would never be found.
    store::database::transaction tx(m_db);
    m_db.prepare("INSERT INTO wallets(name, wallet_address, created_at_ms) VALUES(?, ?, ?)")
        .bind_all(w.name, w.wallet_address, m_clock.now_ms())
        .run();
    m_db.prepare("INSERT INTO miners(address, wallet_name) VALUES(?, ?)").bind_all(w.miner_address, w.name).run();
    tx.commit();
    return w;
}

// Returns nullopt both for unknown names and for wallets lacking a miners row, since the query is
// an inner join.
std::optional<wallet_info> network::find_wallet(std::string_view raw_name) {
    auto st = m_db.prepare(wallet_query("WHERE w.name = ?"));
    st.bind_all(normalise_wallet_name(raw_name));
    if (!st.step()) return std::nullopt;
    return wallet_at(st);
}

std::optional<wallet_info> network::find_wallet_by_address(std::string_view wallet_address) {
    auto address = normalise_address(wallet_address);
    // A malformed address cannot match any row, so it yields nullopt instead of an error.
    if (!address) return std::nullopt;
    auto st = m_db.prepare(wallet_query("WHERE w.wallet_address = ?"));
    st.bind_all(*address);
    if (!st.step()) return std::nullopt;
    return wallet_at(st);
}

std::vector<wallet_info> network::wallets() {
    std::vector<wallet_info> out;
    auto st = m_db.prepare(wallet_query("ORDER BY w.name"));
    while (st.step()) out.push_back(wallet_at(st));
    return out;
}

result<void> network::register_key(std::string_view wallet_name, std::string_view app_id,
                                   std::string_view public_key, std::string_view user_id) {
    auto wallet = find_wallet(wallet_name);
    // The wallet is checked first, so an unknown wallet is reported even when the app id or key is
    // also malformed.
    if (!wallet) return fail("wallet " + normalise_wallet_name(wallet_name) + " is not active");
    auto app = normalise_app_id(app_id);
    if (!app) return bad_input("app id must be 0x and 64 hex digits");
    auto key = normalise_public_key(public_key);
    if (!key) return bad_input("public key must be 64 hex digits");
    // Upsert on (wallet_name, app_id): registering again for the same app replaces the key, user
    // id and time rather than failing on the primary key.
    m_db.prepare(
            "INSERT INTO mining_keys(wallet_name, app_id, public_key, user_id, registered_at_ms) VALUES(?, ?, ?, ?, ?) "
            "ON CONFLICT(wallet_name, app_id) DO UPDATE SET public_key = excluded.public_key, "
            "user_id = excluded.user_id, registered_at_ms = excluded.registered_at_ms")
        .bind_all(wallet->name, *app, *key, user_id, m_clock.now_ms())
        .run();
    return {};
}

// Ordered by app id so repeated listings come back in a stable order; an unknown wallet gives an
// empty list.
std::vector<mining_key> network::keys_of(std::string_view wallet_name) {
    std::vector<mining_key> out;
    auto st = m_db.prepare(
        "SELECT app_id, public_key, user_id, registered_at_ms FROM mining_keys WHERE wallet_name = ? ORDER BY app_id");
    st.bind_all(normalise_wallet_name(wallet_name));
    while (st.step()) out.push_back({st.text(0), st.text(1), st.text(2), st.int64(3)});
    return out;
}

// Does no normalisation itself; callers pass the stored wallet name and an already normalised app
// id.
std::optional<std::string> network::registered_key(std::string_view wallet_name, std::string_view app_id) {
    auto st = m_db.prepare("SELECT public_key FROM mining_keys WHERE wallet_name = ? AND app_id = ?");
    st.bind_all(wallet_name, app_id);
    if (!st.step()) return std::nullopt;
    return st.text(0);
}

// True when the key is registered for this wallet under any app id; unlike registered_key it
// ignores the app.
bool network::key_registered_anywhere(std::string_view wallet_name, std::string_view public_key) {
    auto st = m_db.prepare("SELECT 1 FROM mining_keys WHERE wallet_name = ? AND public_key = ?");
    st.bind_all(wallet_name, public_key);
    return st.step();
}

// Answers whether the given key is now the one stored for this miner's wallet and app id;
// malformed input or an unknown miner is an error, a different or missing key is false.
result<bool> network::keys_propagated(std::string_view address, std::string_view public_key,
                                      std::string_view app_id) {
    auto a = normalise_address(address);
    auto k = normalise_public_key(public_key);
    auto app = normalise_app_id(app_id);
    if (!a || !k || !app) return bad_input("address, public key or app id malformed");
    auto m = load_miner(*a);
    if (!m) return fail("unknown miner " + *a);
    auto key = registered_key(m->wallet_name, *app);
    return key && *key == *k;
}

// ---- miner reads ------------------------------------------------------------------------------

std::optional<network::miner_row> network::load_miner(std::string_view address) {
    // One row per address, as address is the miners primary key; nullopt when unknown.
    auto st = m_db.prepare(
        "SELECT address, wallet_name, tap_sum, tap_sum_5m, epoch_5m_start, locked_nano, cooldown_until_ms, "
        "last_claim_at_ms, last_claim_ts FROM miners WHERE address = ?");
    st.bind_all(address);
    if (!st.step()) return std::nullopt;
    return miner_row{st.text(0),  st.text(1),  st.int64(2), st.int64(3), st.int64(4),
                     st.int64(5), st.int64(6), st.int64(7), st.int64(8)};
}

// Resolves through find_wallet, so the name is normalised and a wallet without a miner row is
// reported as not active.
result<std::string> network::miner_address_by_wallet_name(std::string_view name) {
    auto wallet = find_wallet(name);
    if (!wallet) return fail("wallet " + normalise_wallet_name(name) + " is not active");
    return wallet->miner_address;
}

result<miner_state> network::miner(std::string_view raw_address) {
    auto address = normalise_address(raw_address);
    if (!address) return bad_input("address must be 0: and 64 hex digits");
    auto m = load_miner(*address);
    if (!m) return fail("unknown miner " + *address);
    // Expiring before the snapshot makes session_active reflect the grace deadline rather than a
    // session that is already overdue.
    expire_overdue(*address);
    flush_events();
    auto now = m_clock.now_ms();
    // Short epoch start in Unix seconds, the unit stored in epoch_5m_start.
    auto epoch = static_cast<std::uint64_t>(short_epoch_at(now).start_ms / 1000);
    miner_state s;
    s.address = m->address;
    s.wallet_name = m->wallet_name;
    s.tap_sum = static_cast<std::uint64_t>(m->tap_sum);
    // tap_sum_5m is stored with the epoch it belongs to; when that epoch is not the current one
    // the stored sum is stale and reported as 0, although the row keeps it until the next accepted
    // submit.
    s.tap_sum_5m = static_cast<std::uint64_t>(m->epoch_5m_start) == epoch ? static_cast<std::uint64_t>(m->tap_sum_5m) : 0;
    s.epoch_start = epoch;
    s.epoch_5m_start = epoch;
    s.long_epoch_start = long_epoch_start(now);
    s.locked_nano = m->locked_nano;
    // Any registered key of the wallet counts, whatever its app id.
    s.key_registered = !keys_of(m->wallet_name).empty();
    s.session_active = open_session_of(*address).has_value();
    return s;
}

// Reads the miner_daily_taps row of the current long epoch; no row yet means nothing was credited
// today, so the answer is 0.
result<std::uint64_t> network::taps_credited_today(std::string_view raw_address) {
    auto address = normalise_address(raw_address);
    if (!address) return bad_input("address must be 0: and 64 hex digits");
    if (!load_miner(*address)) return fail("unknown miner " + *address);
    auto st = m_db.prepare("SELECT taps FROM miner_daily_taps WHERE miner_address = ? AND day_start = ?");
    st.bind_all(*address, static_cast<std::int64_t>(long_epoch_start(m_clock.now_ms())));
    return st.step() ? static_cast<std::uint64_t>(st.int64(0)) : std::uint64_t{0};
}

// ---- sessions ---------------------------------------------------------------------------------

std::optional<network::session_row> network::load_session(std::string_view session_id) {
    // The session id is used as given, without normalisation.
    auto st = m_db.prepare(
        "SELECT id, miner_address, public_key, app_id, nonce, started_at_ms, ends_at_ms, max_taps, state "
        "FROM sessions WHERE id = ?");
    st.bind_all(session_id);
    if (!st.step()) return std::nullopt;
    return session_row{st.text(0),  st.text(1),  st.text(2),  st.text(3), st.text(4),
                       st.int64(5), st.int64(6), st.int64(7), st.text(8)};
}

std::optional<network::session_row> network::open_session_of(std::string_view address) {
    // At most one open session per miner is expected, since start_session removes a running one
    // and refuses; only the first match is loaded.
    auto st = m_db.prepare("SELECT id FROM sessions WHERE state = 'open' AND miner_address = ?");
    st.bind_all(address);
    if (!st.step()) return std::nullopt;
    return load_session(st.text(0));
}

void network::append_event(std::string_view session_id, std::string action, nlohmann::json data,
                           std::optional<std::string> error, bool final) {
    // Sequence numbers per session start at 1 and run up by one: MAX(seq) + 1, or 0 + 1 when the
    // session has no events.
    std::int64_t seq = 1;
    {
        auto st = m_db.prepare("SELECT COALESCE(MAX(seq), 0) + 1 FROM session_events WHERE session_id = ?");
        st.bind_all(session_id);
        if (st.step()) seq = st.int64(0);
    }
    auto insert = m_db.prepare(
        "INSERT INTO session_events(session_id, seq, action, data, error, final) VALUES(?, ?, ?, ?, ?, ?)");
    // Parameters are bound by position; the nullable error at position 5 is bound separately below
    // so that an absent error is stored as SQL NULL.
    insert.bind(1, session_id).bind(2, seq).bind(3, action).bind(4, data.dump()).bind(6, std::int64_t{final});
    if (error) insert.bind(5, *error);
    else insert.bind(5, nullptr);
    insert.run();
    // The event is only queued here; callers run this inside their transaction and call
    // flush_events after committing.
    m_pending_events.emplace_back(std::string(session_id),
                                  session_event{seq, std::move(action), std::move(data), std::move(error), final});
}

// Listeners run after the state change is stored, never inside a transaction.
void network::flush_events() {
    // The queue is moved out and the member cleared so it is left empty; events appended while
    // listeners run wait for the next flush.
    auto pending = std::move(m_pending_events);
    m_pending_events.clear();
    // Without a listener the queued events are dropped; they stay readable through session_events.
    if (!m_listener) return;
    for (const auto& [session_id, event] : pending) m_listener(session_id, event);
}

// Closes a session and starts the miner's cooldown from at_ms, not from the clock, so an overdue
// session's cooldown counts from its deadline.
void network::close_session(const session_row& s, std::string_view state, std::int64_t credited,
                            std::int64_t at_ms) {
    auto now = at_ms;
    m_db.prepare("UPDATE sessions SET state = ?, credited = ?, closed_at_ms = ? WHERE id = ?")
        .bind_all(state, credited, now, s.id)
        .run();
    // Every close, whether finished, rejected or removed, sets a cooldown of cooldown_ms.
    m_db.prepare("UPDATE miners SET cooldown_until_ms = ? WHERE address = ?")
        .bind_all(now + m_config.cooldown_ms, s.miner_address)
        .run();
}

void network::expire_overdue(std::string_view address) {
    auto open = open_session_of(address);
    // Example with 30 s grace: a session ending at 10,000 has deadline 40,000; at now 40,000 it
    // stays open, at 40,001 it is removed.
    auto deadline = open ? open->ends_at_ms + m_config.submit_grace_ms : 0;
    if (!open || m_clock.now_ms() <= deadline) return;
    // Closed as of its deadline, however late the check runs, so the cooldown does not drift.
    store::database::transaction tx(m_db);
    // Removed sessions credit nothing; the status event is marked final.
    close_session(*open, "removed", 0, deadline);
    append_event(open->id, "status_updated", {{"status", "removed"}}, std::nullopt, true);
    tx.commit();
}

result<can_start_answer> network::can_start(std::string_view raw_address, std::string_view raw_key) {
    auto address = normalise_address(raw_address);
    if (!address) return bad_input("address must be 0: and 64 hex digits");
    auto key = normalise_public_key(raw_key);
    if (!key) return bad_input("publicKey must be 64 hex digits");
    auto m = load_miner(*address);
    if (!m) return fail("unknown miner " + *address);
    // Expire first so a session past its grace counts as closed and its cooldown applies.
    expire_overdue(*address);
    flush_events();
    // Reasons are checked in a fixed order: key, then open session, then cooldown, so only the
    // first applicable one is reported.
    if (!key_registered_anywhere(m->wallet_name, *key)) return can_start_answer{false, "key_not_registered"};
    if (open_session_of(*address)) return can_start_answer{false, "session_open"};
    // Reloaded because expire_overdue may just have set cooldown_until_ms.
    m = load_miner(*address);
    if (m_clock.now_ms() < m->cooldown_until_ms) return can_start_answer{false, "cooldown"};
    return can_start_answer{true, "ready"};
}

result<session_ticket> network::start_session(std::string_view raw_address, std::string_view raw_key,
                                               std::int64_t duration_ms, std::string_view raw_app_id,
                                               std::string_view timestamp, std::string_view signature_hex) {
    auto address = normalise_address(raw_address);
    if (!address) return bad_input("address must be 0: and 64 hex digits");
    auto key = normalise_public_key(raw_key);
    if (!key) return bad_input("publicKey must be 64 hex digits");
    auto app = normalise_app_id(raw_app_id);
    if (!app) return bad_input("appId must be 0x and 64 hex digits");
    // Duration bounds are inclusive: with 1,000 and 600,000 ms both ends are accepted.
    if (duration_ms < m_config.min_duration_ms || duration_ms > m_config.max_duration_ms)
        return bad_input("durationMs must lie between " + std::to_string(m_config.min_duration_ms) + " and " +
                         std::to_string(m_config.max_duration_ms));
    auto m = load_miner(*address);
    if (!m) return fail("unknown miner " + *address);

    // Unlike can_start, the key must match the one stored for this exact app id.
    auto registered = registered_key(m->wallet_name, *app);
    if (!registered || *registered != *key)
        return fail("mining key not registered on the miner for this app", exit_key_not_registered);

    // Knowing a public key is not enough to open (and so block) a miner's session: the start is
    // signed with the mining key, fresh, and never replayed.
    auto signature = from_hex(signature_hex, 64);
    if (!signature) return bad_input("signature must be 128 hex digits");
    auto ts = parse_timestamp(timestamp);
    if (!ts) return bad_input("timestamp must be Unix milliseconds as a decimal string");
    auto now = m_clock.now_ms();
    // Timestamps may lie up to claim_window_ms either side of the network clock: with 60,000 ms, a
    // start stamped 59,999 ms ahead is still accepted.
    if (std::abs(*ts - now) > m_config.claim_window_ms)
        return fail("session start refused: timestamp too far from the network clock", exit_start_refused);
    // The signature covers the raw address and app id strings and the timestamp text as received,
    // so clients must sign those exact strings and not their normalised forms.
    if (!ed25519_verify(*from_hex(*key, 32), start_message(raw_address, raw_app_id, duration_ms, timestamp),
                        *signature))
        return fail("session start refused: invalid signature", exit_start_refused);
    // Replay guard: each accepted start must carry a timestamp strictly greater than the last one
    // recorded for the miner, so an identical signed start is refused a second time.
    auto last = m_db.prepare("SELECT last_ts FROM session_starts WHERE miner_address = ?");
    last.bind_all(*address);
    if (last.step() && *ts <= last.int64(0))
        return fail("session start refused: replayed start", exit_start_refused);
    // The timestamp is stored before the open-session and cooldown checks, so a start refused by
    // them still uses up its timestamp and a retry needs a fresh signature.
    m_db.prepare("INSERT INTO session_starts(miner_address, last_ts) VALUES(?, ?) "
                 "ON CONFLICT(miner_address) DO UPDATE SET last_ts = excluded.last_ts")
        .bind_all(*address, *ts)
        .run();

    expire_overdue(*address);
    // A verified start while a session is still open closes the running session as removed with a
    // corruption flag, then refuses this start as well.
    if (auto open = open_session_of(*address)) {
        // Two sessions of one miner at once: the one already running can no longer be trusted.
        store::database::transaction tx(m_db);
        // Closing here also sets a cooldown from now, so the next start has to wait for it.
        close_session(*open, "removed", 0, now);
        append_event(open->id, "status_updated", {{"status", "removed"}, {"miner_state_corrupted", true}},
                     "miner state corrupted: another session was started for this miner", true);
        tx.commit();
        flush_events();
        return fail("a session is already running for this miner", exit_session_running);
    }
    flush_events();
    // Reloaded because expire_overdue may have changed cooldown_until_ms.
    m = load_miner(*address);
    if (now < m->cooldown_until_ms)
        return fail("session cooldown: next session in " + std::to_string(m->cooldown_until_ms - now) + " ms",
                    exit_cooldown);

    session_ticket t;
    t.session_id = "s_" + random_hex(16);
    t.nonce = random_hex(16);
    t.started_at_ms = now;
    t.ends_at_ms = now + duration_ms;
    // Integer arithmetic truncates: 2,500 ms at 10 taps per second gives 25, 1,050 ms gives 10.
    t.max_taps = duration_ms * m_config.taps_per_second / 1000;
    store::database::transaction tx(m_db);
    m_db.prepare(
            "INSERT INTO sessions(id, miner_address, public_key, app_id, nonce, started_at_ms, ends_at_ms, max_taps, "
            "state) VALUES(?, ?, ?, ?, ?, ?, ?, ?, 'open')")
        .bind_all(t.session_id, *address, *key, *app, t.nonce, t.started_at_ms, t.ends_at_ms, t.max_taps)
        .run();
    // The session row and its first event commit together, then the listener hears "computing".
    append_event(t.session_id, "status_updated", {{"status", "computing"}}, std::nullopt, false);
    tx.commit();
    flush_events();
    return t;
}

// Checks the submission in a fixed order and keeps only the first failure as the reason; a
// rejected submission still closes the session, so each session takes exactly one result.
result<submit_answer> network::submit_session(std::string_view session_id, const std::vector<tap>& taps,
                                              std::string_view root_hex, std::string_view signature_hex,
                                              bool inject_rejection) {
    auto root = from_hex(root_hex, 32);
    if (!root) return bad_input("root must be 64 hex digits");
    auto signature = from_hex(signature_hex, 64);
    if (!signature) return bad_input("signature must be 128 hex digits");
    auto s = load_session(session_id);
    if (!s) return fail("unknown session " + std::string(session_id));
    // After expiry the session is reloaded, since a submit past the grace deadline has just turned
    // it into a removed one and must be refused.
    expire_overdue(s->miner_address);
    flush_events();
    s = load_session(session_id);
    if (s->state != "open") return fail("session " + s->id + " is not open (" + s->state + ")");

    auto m = load_miner(s->miner_address);
    // The key must still be registered for the session's app; a key replaced after the start makes
    // the submit fail without closing the session.
    auto registered = registered_key(m->wallet_name, s->app_id);
    if (!registered || *registered != s->public_key)
        return fail("mining key not registered on the miner for this app", exit_key_not_registered);

    std::string reason;
    auto n = static_cast<std::int64_t>(taps.size());
    // Count is checked before any tap times; if it is over max_taps, timing, root and signature
    // are not examined.
    if (n > s->max_taps) {
        reason = "too many taps: " + std::to_string(n) + " in " + std::to_string(s->ends_at_ms - s->started_at_ms) +
                 " ms, at most " + std::to_string(s->max_taps);
    } else {
        std::uint64_t previous = 0;
        for (const auto& t : taps) {
            // Tap times are unsigned; values above INT64_MAX are clamped before the conversion so
            // they compare as too late instead of wrapping negative.
            auto when = static_cast<std::int64_t>(std::min<std::uint64_t>(t.t, INT64_MAX));
            // Taps may be stamped from the start up to tap_slack_ms after the end: with end 12,000
            // and 2,000 ms slack, 14,000 passes and 14,001 fails.
            if (when < s->started_at_ms || when > s->ends_at_ms + m_config.tap_slack_ms) {
                reason = "tap time " + std::to_string(t.t) + " outside the session";
                break;
            }
            // Equal times are allowed; only a tap earlier than the one before it fails.
            if (t.t < previous) {
                reason = "tap times out of order";
                break;
            }
            previous = t.t;
        }
    }
    // The root is compared byte by byte with one recomputed from the taps, so any changed, added
    // or missing tap changes it.
    if (reason.empty()) {
        auto computed = session_root(taps);
        if (!std::equal(computed.begin(), computed.end(), root->begin())) reason = "session root does not match the taps";
    }
    // The signature is checked over the session id, the nonce issued at start and the recomputed
    // root, with the key recorded in the session.
    if (reason.empty()) {
        auto key = from_hex(s->public_key, 32);
        auto message = session_message(s->id, s->nonce, session_root(taps));
        if (!ed25519_verify(*key, message, *signature)) reason = "session signature invalid";
    }
    // Injected rejection applies only to an otherwise valid submission, so real reasons take
    // precedence.
    if (reason.empty() && inject_rejection) reason = "session rejected by the network";

    auto now = m_clock.now_ms();
    submit_answer answer;
    answer.accepted = reason.empty();
    answer.reason = answer.accepted ? "accepted" : reason;

    // All events and row changes of the result commit together, then flush; the first three events
    // are submitting, accepted or rejected, and finished (final).
    store::database::transaction tx(m_db);
    append_event(s->id, "status_updated", {{"status", "submitting"}}, std::nullopt, false);
    if (answer.accepted) {
        // Per-epoch credit restarts when the stored epoch differs from the current one.
        auto epoch = short_epoch_at(now).start_ms / 1000;
        auto sum_5m = m->epoch_5m_start == epoch ? m->tap_sum_5m : 0;
        // Credit is what is left of the epoch allowance, capped at the tap count: allowance 70, 60
        // used, 25 taps gives clamp(10, 0, 25) = 10; a later submit that epoch gets 0.
        answer.credited = std::clamp<std::int64_t>(m_config.tap_allowance - sum_5m, 0, n);
        sum_5m += answer.credited;
        m_db.prepare(
                "UPDATE miners SET tap_sum = tap_sum + ?, tap_sum_5m = ?, epoch_5m_start = ?, "
                "locked_nano = locked_nano + ? WHERE address = ?")
            .bind_all(answer.credited, sum_5m, epoch, answer.credited * m_config.reward_per_tap_nano, m->address)
            .run();
        // No daily row is written for zero credit, so taps_credited_today reads 0 for a day
        // without a row.
        if (answer.credited > 0)
            m_db.prepare(
                    "INSERT INTO miner_daily_taps(miner_address, day_start, taps) VALUES(?, ?, ?) "
                    "ON CONFLICT(miner_address, day_start) DO UPDATE SET taps = taps + excluded.taps")
                .bind_all(m->address, static_cast<std::int64_t>(long_epoch_start(now)), answer.credited)
                .run();
        // Accepted sessions close as finished with their credit and start the cooldown.
        close_session(*s, "finished", answer.credited, now);
        append_event(s->id, "session_accepted", {{"credited", answer.credited}, {"tap_sum_5m", std::to_string(sum_5m)}},
                     std::nullopt, false);
    } else {
        // Rejected sessions also close as finished, with no credit, and still start the cooldown.
        close_session(*s, "finished", 0, now);
        append_event(s->id, "session_rejected", {{"reason", reason}}, reason, false);
    }
    // The final event tells subscribers the session is over.
    append_event(s->id, "status_updated", {{"status", "finished"}}, std::nullopt, true);
    tx.commit();
    flush_events();
    return answer;
}

// Expires first so that a session past its grace ends with its removed event in the list.
result<std::vector<session_event>> network::session_events(std::string_view session_id) {
    auto s = load_session(session_id);
    if (!s) return fail("unknown session " + std::string(session_id));
    expire_overdue(s->miner_address);
    flush_events();
    std::vector<session_event> out;
    auto st = m_db.prepare(
        "SELECT seq, action, data, error, final FROM session_events WHERE session_id = ? ORDER BY seq");
    st.bind_all(session_id);
    while (st.step()) {
        session_event e;
        e.seq = st.int64(0);
        e.action = st.text(1);
        // Parsing without exceptions: a stored text that is not valid JSON yields a discarded
        // value rather than throwing.
        e.data = nlohmann::json::parse(st.text(2), nullptr, false);
        if (!st.is_null(3)) e.error = st.text(3);
        e.final = st.int64(4) != 0;
        out.push_back(std::move(e));
    }
    return out;
}

// Finds every miner with an open session past its grace and expires each through expire_overdue,
// the same path as lazy expiry, then deletes old closed sessions.
void network::sweep() {
    auto now = m_clock.now_ms();
    std::vector<std::string> overdue;
    {
        // ends_at_ms < now - grace is the same test as now > ends_at_ms + grace in expire_overdue,
        // so every miner found here is expired there.
        auto st = m_db.prepare("SELECT DISTINCT miner_address FROM sessions WHERE state = 'open' AND ends_at_ms < ?");
        st.bind_all(now - m_config.submit_grace_ms);
        while (st.step()) overdue.push_back(st.text(0));
    }
    for (const auto& address : overdue) expire_overdue(address);
    // Only closed sessions older than the retention are deleted; open ones are never removed by
    // this statement.
    m_db.prepare("DELETE FROM sessions WHERE state <> 'open' AND closed_at_ms < ?")
        .bind_all(now - m_config.closed_session_retention_ms)
        .run();
    flush_events();
}

// ---- rewards ----------------------------------------------------------------------------------

result<claim_answer> network::claim_reward(std::string_view raw_address, std::string_view raw_key,
                                           std::string_view timestamp, std::string_view signature_hex) {
    // Inputs are checked for form before any row is read, so malformed input never touches the
    // store.
    auto address = normalise_address(raw_address);
    if (!address) return bad_input("address must be 0: and 64 hex digits");
    auto key = normalise_public_key(raw_key);
    if (!key) return bad_input("publicKey must be 64 hex digits");
    auto signature = from_hex(signature_hex, 64);
    if (!signature) return bad_input("signature must be 128 hex digits");
    auto parsed_ts = parse_timestamp(timestamp);
    if (!parsed_ts) return bad_input("timestamp must be Unix milliseconds as a decimal string");
    auto ts = *parsed_ts;

    auto m = load_miner(*address);
    if (!m) return fail("unknown miner " + *address);
    if (!key_registered_anywhere(m->wallet_name, *key))
        return fail("mining key not registered on the miner", exit_key_not_registered);

    auto now = m_clock.now_ms();
    // Same window as session starts: the timestamp may be up to claim_window_ms either side of the
    // clock.
    if (std::abs(ts - now) > m_config.claim_window_ms)
        return fail("reward claim refused: timestamp too far from the network clock", exit_claim_refused);
    auto public_key = from_hex(*key, 32);
    if (!ed25519_verify(*public_key, claim_message(raw_address, timestamp), *signature))
        return fail("reward claim refused: invalid signature", exit_claim_refused);
    // Replay guard: claim timestamps must strictly increase per miner; last_claim_ts starts at 0.
    if (ts <= m->last_claim_ts) return fail("reward claim refused: replayed claim", exit_claim_refused);
    // Spacing is only enforced once a claim has happened, since last_claim_at_ms is 0 before the
    // first one.
    if (m->last_claim_at_ms > 0 && now - m->last_claim_at_ms < m_config.claim_spacing_ms)
        return fail("reward claim refused: claims too frequent", exit_claim_refused);

    // Moving the locked amount to the wallet and zeroing it commit together; a claim with nothing
    // locked still succeeds and updates the claim times.
    store::database::transaction tx(m_db);
    m_db.prepare("UPDATE wallets SET liquid_nano = liquid_nano + ? WHERE name = ?")
        .bind_all(m->locked_nano, m->wallet_name)
        .run();
    m_db.prepare("UPDATE miners SET locked_nano = 0, last_claim_at_ms = ?, last_claim_ts = ? WHERE address = ?")
        .bind_all(now, ts, m->address)
        .run();
    tx.commit();
    // The wallet is reread after the commit so the answer carries the new liquid balance.
    auto wallet = find_wallet(m->wallet_name);
    // claimed_nano is the locked amount read before the update.
    return claim_answer{m->locked_nano, wallet->liquid_nano};
}

// A malformed address is an input error here, while an unknown well-formed one is a refusal.
result<std::int64_t> network::liquid_balance(std::string_view wallet_address) {
    auto address = normalise_address(wallet_address);
    if (!address) return bad_input("address must be 0: and 64 hex digits");
    auto wallet = find_wallet_by_address(*address);
    if (!wallet) return fail("unknown wallet address " + *address);
    return wallet->liquid_nano;
}

}  // namespace devnet::chain
