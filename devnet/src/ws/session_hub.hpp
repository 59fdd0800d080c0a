#pragma once
// Live "graphql-ws" connections and their session subscriptions. Every (re)subscription first replays
// the session's stored events, then receives live ones, so a client that lost its socket loses nothing.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chain/network.hpp"
#include "http/websocket.hpp"

namespace devnet::ws {

class graphql_ws_connection;

class session_hub {
public:
    // A client follows one session at a time; a few spare ones cover restarts and overlaps.
    static constexpr std::size_t max_subscriptions_per_connection = 16;

    explicit session_hub(chain::network& net) : m_net(net) {}

    std::shared_ptr<http::ws_handler> connect();
    void publish(const std::string& session_id, const chain::session_event& event);
    // Called once a second; sends keep-alives every `keepalive_ticks` calls.
    void tick();
    // Drops every connection at once, as a network outage would.
    void drop_all();

    // Whether a live event should drop its connection instead (fault injection).
    void set_drop_dice(std::function<bool()> dice) { m_drop_dice = std::move(dice); }
    void set_keepalive_ticks(int ticks) { m_keepalive_ticks = ticks; }
    std::size_t connection_count();

private:
    friend class graphql_ws_connection;
    // Indexed by connection and operation, so that leaving costs what it removes, however many
    // others follow the same session.
    using subscriber_key = std::pair<const graphql_ws_connection*, std::string>;
    using subscriber_list = std::map<subscriber_key, std::weak_ptr<graphql_ws_connection>>;

    void subscribe(const std::shared_ptr<graphql_ws_connection>& c, const std::string& op_id,
                   const std::string& session_id);
    void unsubscribe(const graphql_ws_connection* c, const std::string& op_id, const std::string& session_id);
    // Everything of one connection, which then leaves the hub.
    void unsubscribe_all(const graphql_ws_connection* c, const std::map<std::string, std::string>& operations);
    std::vector<std::weak_ptr<graphql_ws_connection>> live_connections();
    void prune();

    chain::network& m_net;
    std::unordered_map<std::string, subscriber_list> m_subscribers;  // by session id
    std::unordered_map<const graphql_ws_connection*, std::weak_ptr<graphql_ws_connection>> m_connections;
    std::function<bool()> m_drop_dice;
    int m_keepalive_ticks = 10;
    int m_ticks = 0;
};

}  // namespace devnet::ws
