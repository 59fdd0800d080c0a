// The miner contract's rules, driven through the network module with a manual clock.
#include <functional>
#include <optional>

#include "chain/formats.hpp"
#include "support/chain_fixture.hpp"

namespace devnet::testing {
namespace {

using chain::tap;

// Every test below runs against the fixture's network, whose manual clock moves only when a test
// calls advance or set, so deadlines, cooldowns and epoch edges can be crossed to the millisecond.
class Contract : public chain_fixture {};

// ---- one session's verdict ----------------------------------------------------------------------

struct submission {
    // The three parts a session submission carries. A case's tamper hook edits them after the
    // honest root and signature are made, so each case breaks exactly one part.
    std::vector<tap> taps;
    std::string root;
    std::string signature;
};

struct verdict_case {
    const char* name;
    int taps;
    // Runs after the honest root and signature are set, so whatever it leaves untouched is what a
    // valid miner would send. Null means the submission goes out as signed.
    std::function<void(submission&, const chain::session_ticket&)> tamper;
    // Passed to submit_session so the network rejects a session the contract itself would accept.
    bool inject_rejection;
    bool accepted;
    const char* reason;  // substring of the rejection reason
    // Taps the contract must add to tap_sum; 0 for the empty session and for every rejection.
    std::int64_t credited;
};

TEST_F(Contract, SessionVerdicts) {
    // Captured by reference in the first tamper lambda, so it must outlive the cases array.
    auto other = key_pair::generate();
    const verdict_case cases[] = {
        {"valid session", 7, nullptr, false, true, "accepted", 7},
        {"no taps", 0, nullptr, false, true, "accepted", 0},
        {"signed by another key", 7,
         [&](submission& s, const chain::session_ticket& t) { s.signature = other.sign_session(t.session_id, t.nonce, s.taps); },
         false, false, "signature", 0},
        {"signed over another nonce", 7,
         [&](submission& s, const chain::session_ticket& t) { s.signature = key.sign_session(t.session_id, std::string(32, '0'), s.taps); },
         false, false, "signature", 0},
        {"taps changed after signing", 7, [](submission& s, const chain::session_ticket&) { s.taps[3].x += 1; }, false,
         false, "root", 0},
        {"more taps than the plausible rate", 151, nullptr, false, false, "too many taps", 0},
        {"tap stamped before the session", 7,
         [](submission& s, const chain::session_ticket& t) { s.taps[0].t = static_cast<std::uint64_t>(t.started_at_ms - 1); },
         false, false, "outside", 0},
        {"tap stamped past the end and its slack", 7,
         [](submission& s, const chain::session_ticket& t) { s.taps[6].t = static_cast<std::uint64_t>(t.ends_at_ms + 2001); },
         false, false, "outside", 0},
        {"taps out of order", 7, [](submission& s, const chain::session_ticket&) { std::swap(s.taps[1].t, s.taps[2].t); },
         false, false, "out of order", 0},
        {"rejected by the network", 7, nullptr, true, false, "rejected by the network", 0},
    };
    // The cases share one network and run in order. before is read per case because accepted cases
    // raise tap_sum, and the cooldown wait at the end of each pass lets the next start succeed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = net->miner(address)->tap_sum;
        auto t = start();
        // 151 taps need 50 ms spacing to stay inside 15 s.
        submission s;
        s.taps = taps_for(t, c.taps, c.taps > 150 ? 50 : 100);
        s.root = root_hex(s.taps);
        s.signature = key.sign_session(t.session_id, t.nonce, s.taps);
        // Tampering comes after signing. For example, the nonce case replaces an otherwise valid
        // signature, and the changed-tap case leaves the signature and root over the original
        // taps.
        if (c.tamper) c.tamper(s, t);
        // Moves the clock to the session's end, so the submission arrives when a client's would.
        clock.advance(15000);
        auto answer = net->submit_session(t.session_id, s.taps, s.root, s.signature, c.inject_rejection);
        // Rejections come back as an answer with accepted false, not as an error, so the call
        // itself must succeed in every case.
        ASSERT_TRUE(answer) << answer.err().message;
        EXPECT_EQ(answer->accepted, c.accepted);
        // Reasons are matched as substrings: the valid cases look for "accepted", and rejection
        // cases only for a distinctive fragment such as "root" or "outside".
        EXPECT_NE(answer->reason.find(c.reason), std::string::npos) << answer->reason;
        EXPECT_EQ(answer->credited, c.credited);
        // tap_sum rises by exactly credited: 7 for the seven-tap valid session, 0 for the empty
        // one and 0 for every rejection.
        EXPECT_EQ(net->miner(address)->tap_sum, before + static_cast<std::uint64_t>(c.credited));

        auto seen = events_of(t.session_id);
        // Every submitted session, accepted or not, publishes four events. The third carries the
        // verdict and the fourth is the final one.
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[2].action, c.accepted ? "session_accepted" : "session_rejected");
        EXPECT_TRUE(seen[3].final);
        // Waits out the cooldown the verdict started; without it the next case's start() would be
        // refused.
        clock.advance(config.cooldown_ms);
    }
}

TEST_F(Contract, AcceptedSessionPublishesTheProtocolSequence) {
    auto t = start();
    auto taps = taps_for(t, 7);
    clock.advance(15000);
    ASSERT_TRUE(submit(t, taps));
    auto seen = events_of(t.session_id);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].data, (nlohmann::json{{"status", "computing"}}));
    EXPECT_EQ(seen[1].data, (nlohmann::json{{"status", "submitting"}}));
    EXPECT_EQ(seen[2].action, "session_accepted");
    // tap_sum_5m travels as a decimal string while credited stays a JSON number.
    EXPECT_EQ(seen[2].data, (nlohmann::json{{"credited", 7}, {"tap_sum_5m", "7"}}));
    EXPECT_EQ(seen[3].data, (nlohmann::json{{"status", "finished"}}));
    // Sequence numbers start at 1 with no gaps, and only the fourth event is marked final.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].seq, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(seen[i].final, i == 3);
    }
    // What a resubscribing client gets replayed is the same sequence.
    auto replay = net->session_events(t.session_id);
    ASSERT_TRUE(replay);
    ASSERT_EQ(replay->size(), 4u);
    // Comparing the serialised verdict event checks the replayed copy field by field, not just the
    // count.
    EXPECT_EQ((*replay)[2].to_json(), seen[2].to_json());
}

// ---- the short epoch's allowance -----------------------------------------------------------------

struct epoch_step {
    std::int64_t advance_ms;          // before the step
    std::optional<int> session_taps;  // nothing: only read the miner
    // Expected credit of the step's session; unused when session_taps is empty.
    std::int64_t credited;
    // Taps credited in the current short epoch, which never exceeds 70 in these cases.
    std::uint64_t tap_sum_5m;
    // Lifetime total, which an epoch change does not lower.
    std::uint64_t tap_sum;
};

struct epoch_case {
    const char* name;
    std::vector<epoch_step> steps;
};

TEST_F(Contract, EpochAllowance) {
    // The length of a short epoch. Since t0 lies on an epoch start (ShortEpochFollowsTheClock
    // checks this), advancing by it lands exactly on the next start.
    constexpr std::int64_t epoch_ms = 330'000;
    // In the first case, the third 30-tap session gets only 10, the room left under 70 after 60.
    // The fourth session is valid but gets nothing.
    const epoch_case cases[] = {
        {"credits stop at 70 taps per short epoch",
         {{0, 30, 30, 30, 30}, {0, 30, 30, 60, 60}, {0, 30, 10, 70, 70}, {0, 5, 0, 70, 70}}},
        {"the next epoch lowers tap_sum_5m but not tap_sum",
         {{0, 60, 60, 60, 60}, {epoch_ms, std::nullopt, 0, 0, 60}, {0, 20, 20, 20, 80}}},
        {"a full epoch allows 70 more after the reset",
         {{0, 70, 70, 70, 70}, {epoch_ms, 70, 70, 70, 140}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fatal assertion inside SetUp only returns from SetUp, so HasFatalFailure is checked
        // before the rebuilt network is used.
        SetUp();  // a fresh network per case
        if (HasFatalFailure()) return;
        // Resets the clock because the previous case advanced it, possibly by a whole epoch.
        clock.set(t0);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const auto& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            clock.advance(step.advance_ms);
            // run_session leaves the miner able to start again (the "once the cooldown is over"
            // start case relies on this). That is why steps with advance_ms 0 can run sessions
            // back to back.
            if (step.session_taps) EXPECT_EQ(run_session(*step.session_taps).credited, step.credited);
            auto m = net->miner(address);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->tap_sum_5m, step.tap_sum_5m);
            EXPECT_EQ(m->tap_sum, step.tap_sum);
            // epoch_5m_start is in seconds and must be a multiple of 330, the epoch length in
            // seconds.
            EXPECT_EQ(m->epoch_5m_start % 330, 0u);
            // Converted to milliseconds, the epoch start may not lie ahead of the clock.
            EXPECT_LE(m->epoch_5m_start * 1000, static_cast<std::uint64_t>(clock.now_ms()));
        }
    }
}

TEST_F(Contract, ShortEpochFollowsTheClock) {
    constexpr std::int64_t epoch_ms = 330'000;
    // Integer division gives the epoch number. The first case expects 0 % progress at t0, which
    // requires t0 to fall exactly on an epoch start.
    const std::int64_t first = t0 / epoch_ms;
    struct clock_case {
        std::int64_t at_ms;
        std::int64_t number;
        double progress_pct;
    };
    // Points around one boundary. At t0 + 165,000 ms progress is 50 %. One millisecond before the
    // next start it is 100 × 329,999 / 330,000. One millisecond before t0 the clock belongs to the
    // previous epoch, at the same near-100 % progress.
    const clock_case cases[] = {
        {t0, first, 0},
        {t0 + epoch_ms / 2, first, 50},
        {t0 + epoch_ms - 1, first, 100.0 * (epoch_ms - 1) / epoch_ms},
        {t0 + epoch_ms, first + 1, 0},
        {t0 - 1, first - 1, 100.0 * (epoch_ms - 1) / epoch_ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at_ms - t0);
        clock.set(c.at_ms);
        auto e = net->short_epoch();
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(e.start_ms, c.number * epoch_ms);
        EXPECT_EQ(e.reset_at_ms, (c.number + 1) * epoch_ms);
        EXPECT_DOUBLE_EQ(e.progress_pct, c.progress_pct);
        // The miner contract counts its allowance in the same epoch.
        EXPECT_EQ(net->miner(address)->epoch_5m_start * 1000, static_cast<std::uint64_t>(e.start_ms));
    }
}

// ---- when a session may start ------------------------------------------------------------------

struct start_case {
    const char* name;
    // Brings the fresh network into the state under test. An ASSERT inside only ends the lambda,
    // not the test.
    std::function<void(Contract&)> setup;
    std::function<const key_pair&(Contract&)> signer;  // nothing: the registered key
    bool can_start;
    const char* reason;
    std::optional<int> start_exit_code;  // nothing: StartSession succeeds
};

TEST_F(Contract, WhenASessionMayStart) {
    // Static storage lets the captureless setup and signer lambdas refer to these keys.
    static key_pair stranger = key_pair::generate();
    static key_pair other_app_key = key_pair::generate();
    const start_case cases[] = {
        {"fresh miner", nullptr, nullptr, true, "ready", std::nullopt},
        {"while a session is open", [](Contract& f) { f.start(); }, nullptr, false, "session_open",
         chain::exit_session_running},
        {"right after a session's result",
         [](Contract& f) {
             auto t = f.start();
             f.clock.advance(15000);
             // Submitting right after the 15 s session starts its cooldown, so the start that
             // follows is refused with exit_cooldown.
             ASSERT_TRUE(f.submit(t, taps_for(t, 7)));
         },
         nullptr, false, "cooldown", chain::exit_cooldown},
        {"once the cooldown is over", [](Contract& f) { f.run_session(7); }, nullptr, true, "ready", std::nullopt},
        {"with a key the wallet never registered", nullptr, [](Contract&) -> const key_pair& { return stranger; }, false,
         "key_not_registered", chain::exit_key_not_registered},
        {"with a key registered for another app only",
         [](Contract& f) {
             // Registers other_app_key under a different app id only. can_start, which is given no
             // app, reports ready, while the start under the fixture's app_id is refused.
             ASSERT_TRUE(f.net->register_key("alice", "0x" + std::string(63, '0') + "8", other_app_key.public_hex(), ""));
         },
         [](Contract&) -> const key_pair& { return other_app_key; }, true, "ready", chain::exit_key_not_registered},
        {"after an unsubmitted session passed its deadline and the cooldown",
         [](Contract& f) {
             f.start();
             // Goes 1 ms past the 45,000 ms of duration plus grace (see
             // UnsubmittedSessionIsRemovedAfterItsGrace), then adds 2000 ms for the cooldown.
             f.clock.advance(15000 + 30000 + 1 + 2000);
         },
         nullptr, true, "ready", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh network per case, since setups open sessions and start cooldowns that would
        // otherwise leak into the next case.
        SetUp();
        if (HasFatalFailure()) return;
        if (c.setup) c.setup(*this);
        clock.advance(1);  // each signed start must be newer than the last one
        const key_pair& k = c.signer ? c.signer(*this) : key;
        // can_start only reports; the start attempt further down is what may open a session.
        auto answer = net->can_start(address, k.public_hex());
        ASSERT_TRUE(answer) << answer.err().message;
        EXPECT_EQ(answer->can_start, c.can_start);
        EXPECT_EQ(answer->reason, c.reason);
        auto started = try_start(15000, &k);
        // The can_start answer and the real start can disagree, as with the other-app key, so both
        // are checked.
        EXPECT_EQ(started.ok(), !c.start_exit_code);
        if (!started) EXPECT_EQ(started.err().exit_code, c.start_exit_code) << started.err().message;
    }
}

TEST_F(Contract, SessionStartProvesPossessionOfTheMiningKey) {
    auto now = clock.now_ms();
    // One timestamp string is shared by every request, so each refused start differs from the
    // valid one at the end only in the field it alters.
    auto ts = std::to_string(now);
    struct {
        const char* name;
        std::function<result<chain::session_ticket>()> start;
        // Set where the request itself is unusable (empty signature, non-decimal timestamp). Such
        // refusals are checked without a contract exit code.
        bool bad_input;
    } refused[] = {
        {"public key only, signature of someone else",
         [&] { return net->start_session(address, key.public_hex(), 15000, app_id, ts,
                                         key_pair::generate().sign_start(address, app_id, 15000, ts)); }, false},
        {"signature over another duration",
         [&] { return net->start_session(address, key.public_hex(), 600000, app_id, ts,
                                         key.sign_start(address, app_id, 15000, ts)); }, false},
        {"stale timestamp", [&] { return try_start(15000, nullptr, now - 60001); }, false},
        {"timestamp from the future", [&] { return try_start(15000, nullptr, now + 60001); }, false},
        {"no signature",
         [&] { return net->start_session(address, key.public_hex(), 15000, app_id, ts, ""); }, true},
        {"timestamp not decimal",
         [&] { return net->start_session(address, key.public_hex(), 15000, app_id, "-5",
                                         key.sign_start(address, app_id, 15000, "-5")); }, true},
    };
    // None of these may open a session, since the valid start afterwards must succeed at once.
    for (const auto& c : refused) {
        auto started = c.start();
        ASSERT_FALSE(started) << c.name;
        EXPECT_EQ(started.err().bad_input, c.bad_input) << c.name;
        if (!c.bad_input) EXPECT_EQ(started.err().exit_code, chain::exit_start_refused) << c.name;
    }
    // Nothing above opened a session: the key holder starts at once, and a replay of that very
    // request (after the session ended) is refused.
    auto signature = key.sign_start(address, app_id, 15000, ts);
    ASSERT_TRUE(net->start_session(address, key.public_hex(), 15000, app_id, ts, signature));
    // Waiting past duration, grace and cooldown removes the open session and the cooldown as
    // reasons to refuse the identical signed request that follows.
    clock.advance(15000 + config.submit_grace_ms + config.cooldown_ms + 1);
    auto replayed = net->start_session(address, key.public_hex(), 15000, app_id, ts, signature);
    ASSERT_FALSE(replayed);
    EXPECT_EQ(replayed.err().exit_code, chain::exit_start_refused);
}

TEST_F(Contract, OverlappingSessionsCorruptTheOpenOne) {
    auto first = start();
    // Three seconds into the 15 s session, so the first session is still open.
    clock.advance(3000);
    auto second = try_start();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.err().exit_code, chain::exit_session_running);

    auto seen = events_of(first.session_id);
    ASSERT_FALSE(seen.empty());
    // The refused second start also ends the first session: its last event marks it removed, with
    // the miner state flagged as corrupted.
    EXPECT_EQ(seen.back().data, (nlohmann::json{{"status", "removed"}, {"miner_state_corrupted", true}}));
    EXPECT_TRUE(seen.back().final);

    // The removed session can no longer be submitted; the miner recovers after the cooldown.
    auto late = submit(first, taps_for(first, 7));
    ASSERT_FALSE(late);
    // This failure carries no contract exit code, unlike the refusals above.
    EXPECT_FALSE(late.err().exit_code);
    EXPECT_FALSE(net->miner(address)->session_active);
    clock.advance(config.cooldown_ms);
    // After the removal, only the cooldown stands between the miner and a new start.
    EXPECT_TRUE(net->can_start(address, key.public_hex())->can_start);
}

TEST_F(Contract, UnsubmittedSessionIsRemovedAfterItsGrace) {
    auto t = start();
    // 15 s of duration plus 30 s of grace. At exactly this point the session is still kept.
    clock.advance(15000 + 30000);
    // The removal is checked by sweep, which the test calls at each point instead of waiting for
    // it.
    net->sweep();
    EXPECT_TRUE(net->miner(address)->session_active) << "still within the grace period";
    clock.advance(1);
    net->sweep();
    EXPECT_FALSE(net->miner(address)->session_active);
    auto seen = events_of(t.session_id);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().data, (nlohmann::json{{"status", "removed"}}));
    EXPECT_TRUE(seen.back().final);
}

TEST_F(Contract, UnregisteredKeyCannotSubmitOrClaim) {
    auto t = start();
    auto replacement = key_pair::generate();
    // Registering another key for the same app replaces the key the open session was started with.
    ASSERT_TRUE(net->register_key("alice", app_id, replacement.public_hex(), ""));
    clock.advance(15000);
    auto submitted = submit(t, taps_for(t, 7));
    ASSERT_FALSE(submitted);
    // The open session does not help: submit and claim are both checked against the key registered
    // now.
    EXPECT_EQ(submitted.err().exit_code, chain::exit_key_not_registered);
    auto claimed = claim(clock.now_ms());
    ASSERT_FALSE(claimed);
    EXPECT_EQ(claimed.err().exit_code, chain::exit_key_not_registered);
}

// ---- rewards -------------------------------------------------------------------------------------

struct claim_case {
    const char* name;
    int credited_taps;  // mined before the claims
    std::function<result<chain::claim_answer>(Contract&)> claims;  // the last claim's answer
    // Exit code expected from the last claim's refusal; nothing means that claim must succeed.
    std::optional<int> exit_code;
    // Nano claimed by the last claim, checked only on success. Each credited tap is worth
    // 1,000,000 here, so 7 taps give 7,000,000.
    std::int64_t claimed_nano;
};

TEST_F(Contract, RewardClaims) {
    static key_pair stranger = key_pair::generate();
    const claim_case cases[] = {
        {"claims what accrued", 7, [](Contract& f) { return f.claim(f.clock.now_ms()); }, std::nullopt, 7'000'000},
        {"nothing accrued claims zero", 0, [](Contract& f) { return f.claim(f.clock.now_ms()); }, std::nullopt, 0},
        {"key not registered", 7, [](Contract& f) { return f.claim(f.clock.now_ms(), &stranger); },
         chain::exit_key_not_registered, 0},
        {"signature by another key", 7,
         [](Contract& f) {
             auto ts = std::to_string(f.clock.now_ms());
             return f.net->claim_reward(f.address, f.key.public_hex(), ts, stranger.sign_claim(f.address, ts));
         },
         chain::exit_claim_refused, 0},
        {"timestamp a minute ahead", 7, [](Contract& f) { return f.claim(f.clock.now_ms() + 60001); },
         chain::exit_claim_refused, 0},
        {"timestamp a minute behind", 7, [](Contract& f) { return f.claim(f.clock.now_ms() - 60001); },
         chain::exit_claim_refused, 0},
        {"replayed claim", 7,
         [](Contract& f) {
             auto ts = f.clock.now_ms();
             EXPECT_TRUE(f.claim(ts));
             f.clock.advance(5000);
             // The same timestamp 5 s later is still inside the ±60,000 ms window and past the
             // 1000 ms spacing, so it is refused as a replay.
             return f.claim(ts);
         },
         chain::exit_claim_refused, 0},
        {"second claim too soon", 7,
         [](Contract& f) {
             EXPECT_TRUE(f.claim(f.clock.now_ms()));
             // 500 ms after a successful claim is too soon, while the 1000 ms of the next case is
             // enough.
             f.clock.advance(500);
             return f.claim(f.clock.now_ms());
         },
         chain::exit_claim_refused, 0},
        {"second claim after the spacing finds nothing new", 7,
         [](Contract& f) {
             EXPECT_TRUE(f.claim(f.clock.now_ms()));
             f.clock.advance(1000);
             // The first claim moved everything that was locked, so this one succeeds with 0.
             return f.claim(f.clock.now_ms());
         },
         std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (HasFatalFailure()) return;
        // With zero taps no session is mined, so that case claims from an empty lock.
        if (c.credited_taps) run_session(c.credited_taps);
        auto answer = c.claims(*this);
        // ok() must match whether an exit code is expected; the message is read only when there is
        // an error to read.
        ASSERT_EQ(answer.ok(), !c.exit_code) << (answer ? "" : answer.err().message);
        if (!answer) {
            EXPECT_EQ(answer.err().exit_code, c.exit_code) << answer.err().message;
            continue;
        }
        EXPECT_EQ(answer->claimed_nano, c.claimed_nano);
    }
}

TEST_F(Contract, ClaimMovesLockedRewardToTheLiquidBalance) {
    run_session(7);
    auto wallet = net->find_wallet("alice");
    // Seven credited taps lock 7,000,000 nano and leave the liquid balance at 0 until a claim.
    EXPECT_EQ(net->miner(address)->locked_nano, 7'000'000);
    EXPECT_EQ(*net->liquid_balance(wallet->wallet_address), 0);
    ASSERT_TRUE(claim(clock.now_ms()));
    EXPECT_EQ(net->miner(address)->locked_nano, 0);
    EXPECT_EQ(*net->liquid_balance(wallet->wallet_address), 7'000'000);

    run_session(5);
    // Respects the spacing required after the first claim.
    clock.advance(1000);
    auto second = claim(clock.now_ms());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->claimed_nano, 5'000'000);
    // liquid_nano is the running balance, 7,000,000 + 5,000,000, while claimed_nano counts this
    // claim alone.
    EXPECT_EQ(second->liquid_nano, 12'000'000);
}

TEST_F(Contract, WalletsAndKeys) {
    // Addresses derive from the name alone, so they survive a fresh devnet.
    auto bob = net->create_wallet("  Bob ");
    ASSERT_TRUE(bob);
    // Names are trimmed and lowercased before use.
    EXPECT_EQ(bob->name, "bob");
    EXPECT_EQ(bob->miner_address, chain::derive_miner_address("bob"));
    EXPECT_TRUE(chain::normalise_address(bob->miner_address));
    // Creating an existing name again returns the same wallet instead of failing.
    EXPECT_EQ(net->create_wallet("bob")->miner_address, bob->miner_address);
    // The lookup normalises the name the same way.
    EXPECT_EQ(*net->miner_address_by_wallet_name("BOB"), bob->miner_address);

    auto unknown = net->miner_address_by_wallet_name("carol");
    ASSERT_FALSE(unknown);
    // An unknown name fails with the "is not active" message the GraphQL test also expects for
    // hostile names.
    EXPECT_NE(unknown.err().message.find("is not active"), std::string::npos);

    for (const char* bad : {"", "a b", "x'; DROP TABLE wallets;--", "-lead", std::string(65, 'a').c_str()}) {
        auto created = net->create_wallet(bad);
        EXPECT_FALSE(created) << bad;
        if (!created) EXPECT_TRUE(created.err().bad_input);
    }
    // alice from the fixture plus bob; none of the refused names created a wallet.
    EXPECT_EQ(net->wallets().size(), 2u);

    // Registering again for the same app replaces the key.
    auto next = key_pair::generate();
    ASSERT_TRUE(net->register_key("alice", app_id, next.public_hex(), "user-2"));
    auto keys = net->keys_of("alice");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].public_key, next.public_hex());
    // The replaced key no longer counts as propagated for this app; the new key does.
    EXPECT_FALSE(*net->keys_propagated(address, key.public_hex(), app_id));
    EXPECT_TRUE(*net->keys_propagated(address, next.public_hex(), app_id));
}

}  // namespace
}  // namespace devnet::testing
