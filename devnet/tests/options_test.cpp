/*
 * Checks that parse_options turns an argument list into typed settings, and that it returns a
 * failing result with an error message for out-of-range, malformed or unknown arguments.
 */
#include <gtest/gtest.h>

#include "options.hpp"

namespace devnet {
namespace {

TEST(Options, ParsesTheDocumentedCommandLine) {
    // Repeated --wallet values are all kept, in order.
    auto o = parse_options({"--port", "0", "--data", ":memory:", "--epoch-seconds", "20", "--fault-drop-socket", "0.1",
                            "--fault-429", "0.05", "--fault-reject", "1", "--fault-delay-ms", "250", "--seed", "42",
                            "--wallet", "carol", "--wallet", "dave", "--test-bundle", "zip-slip",
                            "--allow-origin", "http://tapquarry.test:8080", "--admin-port", "9100", "--games-port", "0"});
    ASSERT_TRUE(o) << o.err().message;
    EXPECT_EQ(o->port, 0);
    EXPECT_EQ(o->admin_port, 9100);
    // games_port is optional: 0 asks for a free port, while leaving the flag out means there is no
    // games port at all.
    EXPECT_EQ(o->games_port, 0) << "0: a free port, not none";
    EXPECT_FALSE(parse_options({})->games_port) << "no games port unless asked for";
    EXPECT_EQ(o->epoch_seconds, 20);
    EXPECT_DOUBLE_EQ(o->faults.drop_socket, 0.1);
    EXPECT_DOUBLE_EQ(o->faults.too_many, 0.05);
    EXPECT_DOUBLE_EQ(o->faults.reject, 1.0);
    EXPECT_EQ(o->faults.delay_ms, 250);
    // Only --fault-delay-ms is given, so the delay probability defaults to 1.
    EXPECT_DOUBLE_EQ(o->faults.delay_prob, 1.0) << "a delay without a probability always applies";
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->wallets, (std::vector<std::string>{"carol", "dave"}));
    EXPECT_EQ(o->test_bundles, (std::vector<std::string>{"zip-slip"}));
    EXPECT_EQ(o->allow_origins, (std::vector<std::string>{"http://tapquarry.test:8080"}));
}

TEST(Options, RefusesBadValues) {
    // Each case fails for a single reason: a port above 65535, a missing value, a zero epoch, a
    // probability above 1, a negative seed, an unknown flag or bundle, an origin without a scheme,
    // and so on.
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "70000"},       {"--port"},        {"--epoch-seconds", "0"},
        {"--fault-429", "1.5"},    {"--fault-429", "x"}, {"--seed", "-1"},
        {"--max-body-bytes", "10"}, {"--frobnicate", "1"}, {"--test-bundle", "other"}, {"--allow-origin", "tapquarry.test"},
        {"--games-port", "70000"}, {"--admin-port", "-1"},
    };
    for (const auto& args : bad) EXPECT_FALSE(parse_options(args)) << args[0];
}

}  // namespace
}  // namespace devnet
