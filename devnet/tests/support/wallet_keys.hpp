#pragma once
// Gives a wallet a registered mining key through devnet's controls (on their own port), as the wallet link does.
#include <gtest/gtest.h>

#include <string>

#include "support/http_client.hpp"
#include "support/signing.hpp"

namespace devnet::testing {

inline void register_wallet_key(unsigned short admin_port, const std::string& wallet, const key_pair& key) {
    auto post = [&](const std::string& target, const nlohmann::json& body) {
        return http_request(admin_port, {.method = "POST", .target = target, .body = body.dump(),
                                   .headers = {{"Content-Type", "application/json"}}});
    };
    auto created = post("/devnet/wallets", {{"name", wallet}});
    ASSERT_TRUE(created.status == 200 || created.status == 201) << created.body;
    auto approved = post("/devnet/approve", {{"walletName", wallet}, {"publicKey", key.public_hex()}, {"appId", app_id}});
    ASSERT_EQ(approved.status, 200) << approved.body;
}

}  // namespace devnet::testing
