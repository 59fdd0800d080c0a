#pragma once
// GET/POST /deeplinks/wallet/set-mining-keys: the page a wallet shows for a mining-key link.
#include <string>

#include "http/router.hpp"
#include "services.hpp"

namespace devnet::wallet {

class link_service {
public:
    // `secret` keys the confirmation tokens; a fresh random one per process.
    link_service(services& s, std::string secret) : m_services(s), m_secret(std::move(secret)) {}

    void register_routes(http::router& routes);

    // Token that binds a confirmation to exactly this payload.
    std::string token_for(std::string_view payload) const;

private:
    http::response show(const http::request& req);
    http::response confirm(const http::request& req);

    services& m_services;
    std::string m_secret;
};

}  // namespace devnet::wallet
