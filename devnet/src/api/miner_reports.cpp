/*
 * Stores the latest reported address and TORQ balance per wallet, one row each, replacing earlier
 * reports. It also issues time-limited start tokens for the notification bot link.
 */
#include "api/miner_reports.hpp"

#include <stdexcept>

#include <sodium.h>

namespace devnet::api {

miner_reports::miner_reports(store::database& db, const chain::clock& clock) : db_(db), clock_(clock) {}

void miner_reports::report_address(const std::string& wallet, const std::string& address) {
    db_.prepare("INSERT INTO api_wallet_addresses (wallet, address, updated_ms) VALUES (?, ?, ?) "
                "ON CONFLICT (wallet) DO UPDATE SET address = excluded.address, updated_ms = excluded.updated_ms")
        .bind_all(wallet, address, clock_.now_ms())
        .run();
}

void miner_reports::report_balance(const std::string& wallet, std::int64_t torq_nano,
                                   const std::optional<std::string>& address) {
    auto q = db_.prepare("INSERT INTO api_balance_reports (wallet, torq_nano, address, updated_ms) VALUES (?, ?, ?, ?) "
                         "ON CONFLICT (wallet) DO UPDATE SET torq_nano = excluded.torq_nano, "
                         "address = COALESCE(excluded.address, address), updated_ms = excluded.updated_ms");
    // Parameter 3 is bound separately: without an address it is NULL, and COALESCE then keeps the
    // address already stored.
    q.bind(1, wallet).bind(2, torq_nano).bind(4, clock_.now_ms());
    if (address)
        q.bind(3, *address);
    else
        q.bind(3, nullptr);
    q.run();
}

notify_links::notify_links(store::database& db, const chain::clock& clock, std::string bot_url)
    : db_(db), clock_(clock), bot_url_(std::move(bot_url)) {
    // libsodium must be initialised before issue draws random bytes; if initialisation fails,
    // construction stops with an exception.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

std::string notify_links::issue(const std::string& wallet) {
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    // 16 random bytes become 32 hex characters plus the terminating NUL, hence 33.
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    std::int64_t now = clock_.now_ms();
    store::database::transaction tx(db_);
    // Expired tokens are purged in the same transaction as the insert, which keeps the table from
    // filling with dead rows.
    db_.prepare("DELETE FROM api_notify_tokens WHERE expires_ms <= ?").bind_all(now).run();
    db_.prepare("INSERT INTO api_notify_tokens (token, wallet, created_ms, expires_ms) VALUES (?, ?, ?, ?)")
        .bind_all(std::string_view(hex), wallet, now, now + token_lifetime_ms)
        .run();
    tx.commit();
    // Appends with & when the bot URL already carries a query string, and otherwise starts one
    // with ?.
    std::string separator = bot_url_.find('?') == std::string::npos ? "?" : "&";
    return bot_url_ + separator + "start=" + hex;
}

} // namespace devnet::api
