/*
 * Declares the per-client connection object that the session hub creates, shares and feeds.
 * deliver, complete, send_json and drop are public for the hub to call, while starting, stopping
 * and the operation map stay private. enable_shared_from_this lets a start hand the hub a shared
 * pointer to this connection.
 */
#pragma once
// One client of the classic "graphql-ws" protocol: connection_init/ack, start/data/complete, stop, ka.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "chain/network.hpp"
#include "http/websocket.hpp"

namespace devnet::ws {

class session_hub;

class graphql_ws_connection : public http::ws_handler,
                              public std::enable_shared_from_this<graphql_ws_connection> {
public:
    explicit graphql_ws_connection(session_hub& hub) : m_hub(hub) {}

    void on_open(std::shared_ptr<http::ws_sender> sender) override;
    void on_message(std::string_view text) override;
    void on_close() override;

    void deliver(const std::string& op_id, const chain::session_event& event, bool live);
    void complete(const std::string& op_id);
    void send_json(const nlohmann::json& message);
    void drop();
    // False once on_close has run; the hub skips and prunes connections for which it returns
    // false.
    bool alive() const { return !m_closed; }

private:
    void start(const nlohmann::json& message);
    void stop(const std::string& op_id);
    void send_error(const std::string& op_id, const std::string& message);

    session_hub& m_hub;
    std::shared_ptr<http::ws_sender> m_sender;
    bool m_initialised = false;
    bool m_closed = false;
    std::map<std::string, std::string> m_operations;  // op id → session id
};

}  // namespace devnet::ws
