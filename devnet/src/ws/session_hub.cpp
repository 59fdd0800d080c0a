#include "ws/session_hub.hpp"

#include <algorithm>

#include "ws/graphql_ws_connection.hpp"

namespace devnet::ws {

std::shared_ptr<http::ws_handler> session_hub::connect() {
    prune();
    auto c = std::make_shared<graphql_ws_connection>(*this);
    m_connections.push_back(c);
    return c;
}

void session_hub::subscribe(const std::shared_ptr<graphql_ws_connection>& c, const std::string& op_id,
                            const std::string& session_id) {
    m_subscribers[session_id].push_back({c, op_id});
}

void session_hub::unsubscribe(const graphql_ws_connection* c, const std::string& op_id,
                              const std::string& session_id) {
    auto it = m_subscribers.find(session_id);
    if (it == m_subscribers.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const subscriber& s) {
                                  auto locked = s.connection.lock();
                                  return !locked || (locked.get() == c && s.op_id == op_id);
                              }),
               list.end());
    if (list.empty()) m_subscribers.erase(it);
}

void session_hub::publish(const std::string& session_id, const chain::session_event& event) {
    auto it = m_subscribers.find(session_id);
    if (it == m_subscribers.end()) return;
    // Delivery may drop connections, which edits the list: work on a copy.
    auto list = it->second;
    if (event.final) m_subscribers.erase(it);
    for (const auto& s : list) {
        auto c = s.connection.lock();
        if (!c || !c->alive()) continue;
        c->deliver(s.op_id, event, true);
        if (event.final) c->complete(s.op_id);
    }
}

void session_hub::tick() {
    if (++m_ticks < m_keepalive_ticks) return;
    m_ticks = 0;
    prune();
    for (const auto& weak : m_connections) {
        if (auto c = weak.lock()) c->send_json({{"type", "ka"}});
    }
}

void session_hub::drop_all() {
    auto connections = m_connections;
    for (const auto& weak : connections) {
        if (auto c = weak.lock()) c->drop();
    }
}

std::size_t session_hub::connection_count() {
    prune();
    return m_connections.size();
}

void session_hub::prune() {
    m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                       [](const auto& weak) {
                                           auto c = weak.lock();
                                           return !c || !c->alive();
                                       }),
                        m_connections.end());
}

}  // namespace devnet::ws
