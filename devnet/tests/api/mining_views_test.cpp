// The mining views under /api through the real routes, reading a network on a manual clock, so
// epochs and UTC days pass instantly.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "api/app_server.hpp"
#include "http/dispatcher.hpp"
#include "support/chain_fixture.hpp"

namespace devnet::testing {
namespace {

using nlohmann::json;

// Builds the app server over the chain fixture's database, clock and network, with an empty game
// catalog, an empty release shelf and default settings, then mounts its routes on the router the
// dispatcher reads.
class mining_views : public chain_fixture {
protected:
    http::router routes;
    http::cors_policy cors;
    http::dispatcher dispatch{routes, cors};

    void SetUp() override {
        chain_fixture::SetUp();
        // If the chain setup already failed there is nothing to serve, so no server is built.
        if (HasFatalFailure()) return;
        auto server = std::make_shared<api::app_server>(
            *db, clock, *net, std::make_shared<const catalog::game_catalog>(),
            std::make_shared<const catalog::release_shelf>(""), api::app_settings{});
        server->add_routes(routes);
    }

    // Dispatches in-process, expects 200 and parses without throwing, so a bad body fails the
    // comparison instead of aborting the test.
    json get(const std::string& path, const std::string& query = "") {
        http::request req;
        req.method = "GET";
        req.path = path;
        req.query = query;
        auto res = dispatch.handle(req);
        EXPECT_EQ(res.status, 200) << path << ": " << res.body;
        return json::parse(res.body, nullptr, false);
    }
};

TEST_F(mining_views, epoch_is_the_network_short_epoch) {
    constexpr std::int64_t epoch_ms = 330'000;
    // The rows assume t0 sits on an epoch start, so the epoch number is t0 divided by 330 s. 1234
    // ms in is 1234 / 330000 = 0.374 %, shown as 0.37. At exactly one epoch the number steps up
    // and progress returns to 0.
    const std::int64_t first = t0 / epoch_ms;
    struct row {
        std::int64_t at_ms;
        json expect;
    };
    const row rows[] = {
        {t0, {{"epoch_no", first}, {"progress_pct", 0}, {"eta_reset_at", t0 + epoch_ms}}},
        {t0 + 1234, {{"epoch_no", first}, {"progress_pct", 0.37}, {"eta_reset_at", t0 + epoch_ms}}},
        {t0 + epoch_ms / 2, {{"epoch_no", first}, {"progress_pct", 50}, {"eta_reset_at", t0 + epoch_ms}}},
        {t0 + epoch_ms, {{"epoch_no", first + 1}, {"progress_pct", 0}, {"eta_reset_at", t0 + 2 * epoch_ms}}},
    };
    for (const auto& r : rows) {
        clock.set(r.at_ms);
        EXPECT_EQ(get("/api/epoch"), r.expect) << r.at_ms - t0;
    }
}

TEST_F(mining_views, current_taps_are_the_taps_credited_this_utc_day) {
    constexpr std::int64_t day_ms = 86'400'000;
    // The first UTC midnight after t0.
    const std::int64_t midnight = (t0 / day_ms + 1) * day_ms;
    struct step {
        std::int64_t at_ms;
        std::optional<int> session_taps;  // a whole session from at_ms; nothing: only read
        std::uint64_t current_taps;
        std::uint64_t tap_sum;
    };
    // currentTaps counts only the taps of the UTC day and drops to 0 at midnight, while tapSum
    // with days=1 still shows all 60 at that moment.
    const step steps[] = {
        {t0, 30, 30, 30},
        {t0 + 330'000, 20, 50, 50},
        {midnight - 20'000, 10, 60, 60},
        {midnight, std::nullopt, 0, 60},
        {midnight + 60'000, 5, 5, 65},
        // Started before the next midnight, accepted after it: counts on the day it was accepted.
        {midnight + day_ms - 10'000, 4, 4, 69},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at_ms - t0);
        clock.set(s.at_ms);
        if (s.session_taps) run_session(*s.session_taps);
        auto stats = get("/api/miner/stats", "wallet=alice&days=1");
        EXPECT_EQ(stats["currentTaps"], s.current_taps) << stats;
        EXPECT_EQ(stats["tapSum"], s.tap_sum) << stats;
    }
    // Asked for seven days, the reply has no currentTaps field at all.
    EXPECT_FALSE(get("/api/miner/stats", "wallet=alice&days=7").contains("currentTaps"));
}

}  // namespace
}  // namespace devnet::testing
