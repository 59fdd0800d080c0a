/*
 * Creates every table and index the API layer uses. Each statement has IF NOT EXISTS, so calling
 * create_schema on an existing database changes nothing.
 */
#include "api/schema.hpp"

namespace devnet::api {

// Keys carry the rules the other code relies on. api_wallets, api_score_best, api_wallet_addresses
// and api_balance_reports hold one row per wallet through their primary key. The
// api_payout_periods key on kind, start day and metric is the marker that settles a period only
// once. The UNIQUE rank per period and metric in api_payouts blocks a second award for the same
// place, and acknowledged_ms stays NULL until the hours are credited. The at_ms indexes serve
// time-window sums, and expires_ms drives the purge of expired notify tokens.
void create_schema(store::database& db) {
    db.exec(R"sql(
CREATE TABLE IF NOT EXISTS api_wallets (
    wallet          TEXT PRIMARY KEY,
    miner_address   TEXT,
    balance_uh      INTEGER NOT NULL DEFAULT 0,
    mining_since_ms INTEGER,
    mining_carry    INTEGER NOT NULL DEFAULT 0,  -- remainder below one micro-hour, in 1/18 units
    login_day       TEXT,
    login_streak    INTEGER NOT NULL DEFAULT 0,
    login_longest   INTEGER NOT NULL DEFAULT 0,
    cookie_day      TEXT,
    cookie_streak   INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS api_hours_credits (
    id        INTEGER PRIMARY KEY,
    wallet    TEXT NOT NULL,
    at_ms     INTEGER NOT NULL,
    kind      TEXT NOT NULL,
    source    TEXT,
    amount_uh INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS api_hours_credits_wallet ON api_hours_credits (wallet, at_ms);
CREATE INDEX IF NOT EXISTS api_hours_credits_time ON api_hours_credits (at_ms);
CREATE TABLE IF NOT EXISTS api_whitelist (wallet TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS api_scores (
    id           INTEGER PRIMARY KEY,
    wallet       TEXT NOT NULL,
    total_taps   INTEGER NOT NULL,
    streak       INTEGER NOT NULL,
    session_taps INTEGER NOT NULL,
    at_ms        INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS api_scores_time ON api_scores (at_ms);
CREATE TABLE IF NOT EXISTS api_score_best (
    wallet     TEXT PRIMARY KEY,
    total_taps INTEGER NOT NULL,
    streak     INTEGER NOT NULL,
    score      INTEGER NOT NULL,
    updated_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS api_game_scores (
    id      INTEGER PRIMARY KEY,
    game_id TEXT NOT NULL,
    board   TEXT NOT NULL,
    wallet  TEXT NOT NULL,
    value   INTEGER NOT NULL,
    at_ms   INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS api_game_scores_board ON api_game_scores (game_id, board, wallet);
CREATE TABLE IF NOT EXISTS api_payout_periods (
    kind       TEXT NOT NULL,
    start_day  TEXT NOT NULL,
    metric     TEXT NOT NULL,
    settled_ms INTEGER NOT NULL,
    PRIMARY KEY (kind, start_day, metric)
);
CREATE TABLE IF NOT EXISTS api_payouts (
    id              INTEGER PRIMARY KEY,
    wallet          TEXT NOT NULL,
    rank            INTEGER NOT NULL,
    metric          TEXT NOT NULL,
    period_kind     TEXT NOT NULL,
    period_start    TEXT NOT NULL,
    hours_uh        INTEGER NOT NULL,
    created_ms      INTEGER NOT NULL,
    acknowledged_ms INTEGER,
    UNIQUE (period_kind, period_start, metric, rank)
);
CREATE INDEX IF NOT EXISTS api_payouts_wallet ON api_payouts (wallet);
CREATE TABLE IF NOT EXISTS api_wallet_addresses (
    wallet     TEXT PRIMARY KEY,
    address    TEXT NOT NULL,
    updated_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS api_balance_reports (
    wallet     TEXT PRIMARY KEY,
    torq_nano  INTEGER NOT NULL,
    address    TEXT,
    updated_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS api_write_proofs (
    id      TEXT PRIMARY KEY,
    seen_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS api_write_proofs_time ON api_write_proofs (seen_ms);
CREATE TABLE IF NOT EXISTS api_guest_wallets (wallet TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS api_notify_tokens (
    token      TEXT PRIMARY KEY,
    wallet     TEXT NOT NULL,
    created_ms INTEGER NOT NULL,
    expires_ms INTEGER NOT NULL
);
)sql");
}

} // namespace devnet::api
