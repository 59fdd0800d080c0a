#pragma once
// Seeded dice for the network's failure modes (dropped sockets, 429s, delays, rejected sessions) and
// the outage switch. Only the network (/graphql) is subject to the dice; an outage takes down every
// path except the /devnet admin endpoints.
#include <cstdint>
#include <random>

#include "http/server.hpp"
#include "options.hpp"

namespace devnet::faults {

class fault_injector {
public:
    fault_injector(fault_options settings, std::uint64_t seed) : m_settings(settings), m_seed(seed), m_rng(seed) {}

    http::verdict on_request(const http::request& req, bool websocket_upgrade);
    bool roll_reject() { return roll(m_settings.reject); }
    bool roll_drop() { return roll(m_settings.drop_socket); }

    void set_outage(bool on) { m_outage = on; }
    bool outage() const { return m_outage; }
    const fault_options& settings() const { return m_settings; }
    void update(const fault_options& settings) { m_settings = settings; }
    std::uint64_t seed() const { return m_seed; }

private:
    bool roll(double probability);

    fault_options m_settings;
    std::uint64_t m_seed;
    std::mt19937_64 m_rng;
    bool m_outage = false;
};

}  // namespace devnet::faults
