/*
 * Keeps a weak reference to each connection it hands out and, per session id, weak references to
 * the operations following that session. publish, tick and drop_all walk copies of these tables,
 * because a delivery, keep-alive or drop may close a connection whose on_close edits them.
 */
#include "ws/session_hub.hpp"

#include <algorithm>
#include <vector>

#include "ws/graphql_ws_connection.hpp"

namespace devnet::ws {

std::shared_ptr<http::ws_handler> session_hub::connect() {
    auto c = std::make_shared<graphql_ws_connection>(*this);
    // The hub keeps only a weak reference; the returned shared_ptr owns the connection.
    m_connections.emplace(c.get(), c);
    return c;
}

void session_hub::subscribe(const std::shared_ptr<graphql_ws_connection>& c, const std::string& op_id,
                            const std::string& session_id) {
    // The same connection and id pair overwrites its earlier entry rather than adding a second
    // one.
    m_subscribers[session_id][{c.get(), op_id}] = c;
}

void session_hub::unsubscribe(const graphql_ws_connection* c, const std::string& op_id,
                              const std::string& session_id) {
    auto it = m_subscribers.find(session_id);
    if (it == m_subscribers.end()) return;
    it->second.erase({c, op_id});
    // Sessions with no subscribers left are removed, so publish stops at the lookup.
    if (it->second.empty()) m_subscribers.erase(it);
}

void session_hub::unsubscribe_all(const graphql_ws_connection* c,
                                  const std::map<std::string, std::string>& operations) {
    for (const auto& [op_id, session_id] : operations) unsubscribe(c, op_id, session_id);
    m_connections.erase(c);
}

void session_hub::publish(const std::string& session_id, const chain::session_event& event) {
    auto it = m_subscribers.find(session_id);
    if (it == m_subscribers.end()) return;
    // Delivery may drop connections, which edits the list: work on a copy.
    std::vector<std::pair<std::weak_ptr<graphql_ws_connection>, std::string>> list;
    list.reserve(it->second.size());
    for (const auto& [key, connection] : it->second) list.emplace_back(connection, key.second);
    // A final event ends every subscription to the session, so the entry goes before delivery; the
    // copied list still reaches each subscriber once.
    if (event.final) m_subscribers.erase(it);
    for (const auto& [weak, op_id] : list) {
        auto c = weak.lock();
        // Skips connections that are gone or already closed, which a drop earlier in this loop may
        // have caused.
        if (!c || !c->alive()) continue;
        c->deliver(op_id, event, true);
        // The connection then removes the id from its own operations, matching the hub entry
        // erased above.
        if (event.final) c->complete(op_id);
    }
}

// A copy: sending may end a connection.
std::vector<std::weak_ptr<graphql_ws_connection>> session_hub::live_connections() {
    std::vector<std::weak_ptr<graphql_ws_connection>> out;
    out.reserve(m_connections.size());
    for (const auto& [raw, weak] : m_connections) out.push_back(weak);
    return out;
}

void session_hub::tick() {
    // With m_keepalive_ticks 10, calls one to nine return here and the tenth resets the count and
    // sends. A value of 1 or less sends on every call.
    if (++m_ticks < m_keepalive_ticks) return;
    m_ticks = 0;
    prune();
    // Pruned just before, so only connections still open get a keep-alive.
    for (const auto& weak : live_connections()) {
        if (auto c = weak.lock()) c->send_json({{"type", "ka"}});
    }
}

void session_hub::drop_all() {
    for (const auto& weak : live_connections()) {
        // Each drop may run on_close, which erases from m_connections, hence the copy.
        if (auto c = weak.lock()) c->drop();
    }
}

std::size_t session_hub::connection_count() {
    // Pruned first, so connections that ended without a close are not counted.
    prune();
    return m_connections.size();
}

// Connections that ended without a close (never opened, say) leave here.
void session_hub::prune() {
    std::erase_if(m_connections, [](const auto& entry) {
        auto c = entry.second.lock();
        return !c || !c->alive();
    });
}

}  // namespace devnet::ws
