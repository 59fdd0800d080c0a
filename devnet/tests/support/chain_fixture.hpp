#pragma once
// A network on an in-memory database with a manual clock and one wallet ("alice") whose mining key
// is registered for the app, plus helpers that play a faithful SDK.
#include <gtest/gtest.h>

#include <memory>

#include "chain/network.hpp"
#include "support/signing.hpp"

namespace devnet::testing {

class chain_fixture : public ::testing::Test {
public:
    // A short-epoch boundary (a multiple of 330 s), so a test has the whole epoch before it.
    static constexpr std::int64_t t0 = 1734150000000;

    chain::manual_clock clock{t0};
    std::unique_ptr<store::database> db;
    chain::network_config config;
    std::unique_ptr<chain::network> net;
    key_pair key = key_pair::generate();
    std::string address;
    std::vector<std::pair<std::string, chain::session_event>> events;

    void SetUp() override {
        ASSERT_TRUE(chain::crypto_init());
        auto opened = store::database::open(":memory:");
        ASSERT_TRUE(opened);
        db = std::move(opened.value());
        net = std::make_unique<chain::network>(*db, clock, config);
        net->set_event_listener([this](const std::string& id, const chain::session_event& e) { events.emplace_back(id, e); });
        auto wallet = net->create_wallet("alice");
        ASSERT_TRUE(wallet);
        address = wallet->miner_address;
        ASSERT_TRUE(net->register_key("alice", app_id, key.public_hex(), "user-1"));
    }

    // A start as the SDK signs it, stamped with the network clock.
    result<chain::session_ticket> try_start(std::int64_t duration_ms = 15000, const key_pair* signer = nullptr,
                                            std::int64_t timestamp_ms = -1) {
        const auto& k = signer ? *signer : key;
        auto ts = std::to_string(timestamp_ms < 0 ? clock.now_ms() : timestamp_ms);
        return net->start_session(address, k.public_hex(), duration_ms, app_id, ts,
                                  k.sign_start(address, app_id, duration_ms, ts));
    }

    chain::session_ticket start(std::int64_t duration_ms = 15000) {
        auto t = try_start(duration_ms);
        EXPECT_TRUE(t) << (t ? "" : t.err().message);
        return t ? *t : chain::session_ticket{};
    }

    static std::vector<chain::tap> taps_for(const chain::session_ticket& t, int n, std::int64_t spacing_ms = 100) {
        std::vector<chain::tap> taps;
        for (int i = 0; i < n; ++i)
            taps.push_back({100 + i, 200 + i, static_cast<std::uint64_t>(t.started_at_ms + i * spacing_ms)});
        return taps;
    }

    result<chain::submit_answer> submit(const chain::session_ticket& t, const std::vector<chain::tap>& taps) {
        return net->submit_session(t.session_id, taps, root_hex(taps), key.sign_session(t.session_id, t.nonce, taps),
                                   false);
    }

    // One whole session: start, taps through it, submit at its end, wait out the cooldown.
    chain::submit_answer run_session(int n) {
        auto t = start();
        clock.advance(15000);
        auto answer = submit(t, taps_for(t, n));
        EXPECT_TRUE(answer) << (answer ? "" : answer.err().message);
        clock.advance(config.cooldown_ms);
        return answer ? *answer : chain::submit_answer{};
    }

    result<chain::claim_answer> claim(std::int64_t timestamp_ms, const key_pair* signer = nullptr) {
        auto ts = std::to_string(timestamp_ms);
        const auto& k = signer ? *signer : key;
        return net->claim_reward(address, k.public_hex(), ts, k.sign_claim(address, ts));
    }

    std::vector<chain::session_event> events_of(const std::string& session_id) const {
        std::vector<chain::session_event> out;
        for (const auto& [id, e] : events)
            if (id == session_id) out.push_back(e);
        return out;
    }
};

}  // namespace devnet::testing
