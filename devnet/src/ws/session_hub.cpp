#include "ws/session_hub.hpp"

#include <algorithm>
#include <set>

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

// One pass over a session's list; subscribers whose connection is gone go too.
template <class Predicate>
void session_hub::remove_subscribers(const std::string& session_id, Predicate matches) {
    auto it = m_subscribers.find(session_id);
    if (it == m_subscribers.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const subscriber& s) {
                                  auto locked = s.connection.lock();
                                  return !locked || matches(s, locked.get());
                              }),
               list.end());
    if (list.empty()) m_subscribers.erase(it);
}

void session_hub::unsubscribe(const graphql_ws_connection* c, const std::string& op_id,
                              const std::string& session_id) {
    remove_subscribers(session_id, [&](const subscriber& s, const graphql_ws_connection* each) {
        return each == c && s.op_id == op_id;
    });
}

void session_hub::unsubscribe_all(const graphql_ws_connection* c,
                                  const std::map<std::string, std::string>& operations) {
    std::set<std::string> sessions;
    for (const auto& [op_id, session_id] : operations) sessions.insert(session_id);
    for (const auto& session_id : sessions)
        remove_subscribers(session_id, [&](const subscriber&, const graphql_ws_connection* each) { return each == c; });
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
