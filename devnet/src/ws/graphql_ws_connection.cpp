/*
 * Handles one WebSocket client of the graphql-ws message set. on_message parses each text frame,
 * dispatches on its type, and answers with JSON frames through the sender that on_open stored. A
 * start validates its SessionEvents request and replays the session's stored events. Unless one of
 * those events was final, it records the operation in m_operations and subscribes it with the
 * session hub, which later calls deliver and complete for live events. stop and on_close undo
 * those subscriptions. After on_close the sender is gone, so any later send or drop does nothing.
 */
#include "ws/graphql_ws_connection.hpp"

#include "http/json_body.hpp"
#include "ws/session_hub.hpp"

namespace devnet::ws {

using nlohmann::json;

// Until this runs, sends are silently skipped.
void graphql_ws_connection::on_open(std::shared_ptr<http::ws_sender> sender) { m_sender = std::move(sender); }

void graphql_ws_connection::on_close() {
    // Set first, so the hub's alive() check skips this connection from here on.
    m_closed = true;
    // Removes every subscription and then the hub's own entry for this connection.
    m_hub.unsubscribe_all(this, m_operations);
    m_operations.clear();
    // Later deliveries from copied hub lists find no sender and send nothing.
    m_sender.reset();
}

void graphql_ws_connection::send_json(const json& message) {
    if (m_sender) m_sender->send(message.dump());
}

void graphql_ws_connection::drop() {
    if (m_sender) m_sender->close(true);
}

void graphql_ws_connection::send_error(const std::string& op_id, const std::string& message) {
    // Without an operation id, the error concerns the connection as a whole.
    if (op_id.empty()) {
        send_json({{"type", "connection_error"}, {"payload", {{"message", message}}}});
    } else {
        send_json({{"id", op_id}, {"type", "error"}, {"payload", {{"message", message}}}});
    }
}

void graphql_ws_connection::on_message(std::string_view text) {
    auto parsed = http::parse_json(text);
    if (!parsed) return send_error("", "malformed message: " + parsed.err().message);
    const json& message = *parsed;
    if (!message.is_object() || !message.contains("type") || !message["type"].is_string())
        return send_error("", "malformed message: expected a JSON object with a 'type'");
    const auto& type = message["type"].get_ref<const std::string&>();
    std::string op_id;
    // A missing or non-string id leaves op_id empty, so errors for such a message are sent as
    // connection errors.
    if (auto it = message.find("id"); it != message.end() && it->is_string()) op_id = it->get<std::string>();

    if (type == "connection_init") {
        m_initialised = true;
        send_json({{"type", "connection_ack"}});
        // A keep-alive follows the ack at once, before the hub's periodic ones.
        send_json({{"type", "ka"}});
    } else if (type == "start") {
        // Refused per operation; the connection stays open and may still send connection_init.
        if (!m_initialised) return send_error(op_id, "connection_init expected before start");
        start(message);
    } else if (type == "stop") {
        stop(op_id);
    } else if (type == "connection_terminate") {
        if (m_sender) m_sender->close(false);
    } else {
        send_error(op_id, "unknown message type '" + type + "'");
    }
}

void graphql_ws_connection::start(const json& message) {
    auto id_it = message.find("id");
    if (id_it == message.end() || !id_it->is_string() || id_it->get_ref<const std::string&>().empty())
        return send_error("", "start needs a non-empty string 'id'");
    std::string op_id = *id_it;
    auto payload = message.find("payload");
    if (payload == message.end() || !payload->is_object()) return send_error(op_id, "start needs a 'payload' object");
    auto op = payload->find("operationName");
    if (op == payload->end() || !op->is_string() || *op != "SessionEvents")
        return send_error(op_id, "unknown subscription; only SessionEvents is offered");
    auto vars = payload->find("variables");
    if (vars == payload->end() || !vars->is_object() || !vars->contains("sessionId") ||
        !(*vars)["sessionId"].is_string())
        return send_error(op_id, "'variables.sessionId' must be a string");
    std::string session_id = (*vars)["sessionId"];

    // A start that reuses an id replaces the earlier subscription under it.
    if (auto it = m_operations.find(op_id); it != m_operations.end()) {
        m_hub.unsubscribe(this, op_id, it->second);
        m_operations.erase(it);
    }

    // Counted after a reused id's old entry is removed, so replacing an operation works even with
    // 16 already open.
    if (m_operations.size() >= session_hub::max_subscriptions_per_connection)
        return send_error(op_id, "too many subscriptions on this connection");

    // Reaches the network through the hub (friend access).
    auto events = m_hub.m_net.session_events(session_id);
    if (!events) return send_error(op_id, events.err().message);
    for (const auto& event : *events) {
        // Stored events go with live false, so fault injection never drops a replay.
        deliver(op_id, event, false);
        // A final event in the replay ends the operation here. It is never subscribed, so no live
        // event follows.
        if (event.final) return complete(op_id);
    }
    m_operations[op_id] = session_id;
    // shared_from_this needs this object to be owned by a shared_ptr, as the hub's connect creates
    // it.
    m_hub.subscribe(shared_from_this(), op_id, session_id);
}

void graphql_ws_connection::stop(const std::string& op_id) {
    // Unknown ids are tolerated.
    if (auto it = m_operations.find(op_id); it != m_operations.end()) {
        m_hub.unsubscribe(this, op_id, it->second);
        m_operations.erase(it);
    }
    // complete is sent even for an id that was never started or has already ended.
    complete(op_id);
}

void graphql_ws_connection::deliver(const std::string& op_id, const chain::session_event& event, bool live) {
    // Only live events roll the dice, and a drop sends nothing for this event.
    if (live && m_hub.m_drop_dice && m_hub.m_drop_dice()) return drop();
    send_json({{"id", op_id}, {"type", "data"}, {"payload", {{"data", {{"sessionEvents", event.to_json()}}}}}});
}

void graphql_ws_connection::complete(const std::string& op_id) {
    // Erasing here keeps m_operations in step when the hub ends an operation on a final event.
    m_operations.erase(op_id);
    send_json({{"id", op_id}, {"type", "complete"}});
}

}  // namespace devnet::ws
