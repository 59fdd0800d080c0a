#pragma once
// Origins allowed to call devnet from a browser: the desktop host's private origin and devnet's own.
#include <string>
#include <string_view>
#include <vector>

#include "http/message.hpp"

namespace devnet::http {

class cors_policy {
public:
    void allow(std::string origin);
    // tapquarry://app plus http://127.0.0.1:PORT and http://localhost:PORT.
    void allow_defaults(unsigned short port);
    bool allows(std::string_view origin) const;
    const std::vector<std::string>& origins() const { return m_origins; }

    // Headers for an answer to an allowed origin.
    void decorate(response& res, std::string_view origin) const;
    response preflight(const request& req, std::string_view origin) const;

private:
    std::vector<std::string> m_origins;
};

}  // namespace devnet::http
