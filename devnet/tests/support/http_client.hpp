#pragma once
// Minimal blocking HTTP and WebSocket clients for black-box tests.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace devnet::testing {

struct http_reply {
    int status = 0;  // 0: the connection closed without an answer
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::optional<std::string> header(const std::string& name) const;
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

struct http_call {
    std::string method = "GET";
    std::string target = "/";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string host = "127.0.0.1";  // the Host name; both names resolve to loopback
};

http_reply http_request(unsigned short port, const http_call& call);
// Writes `bytes` as they are, then reads until the server closes or `timeout_ms` passes; what it read.
std::string raw_exchange(unsigned short port, const std::string& bytes, int timeout_ms = 5000);
http_reply graphql(unsigned short port, const std::string& operation, const nlohmann::json& variables,
                   const std::string& host = "127.0.0.1");

class ws_client {
public:
    // Connects and completes the upgrade; throws on failure.
    ws_client(unsigned short port, const std::string& path, const std::string& subprotocol,
              const std::string& host = "127.0.0.1", std::optional<std::string> origin = std::nullopt);
    ~ws_client();
    void send(const nlohmann::json& message);
    // Sends text without waiting for anything; false once the server has dropped the connection.
    bool try_send(const std::string& text);
    // Shrinks the receive buffer so that a client that never reads fills it soon.
    void shrink_receive_buffer();
    // The next message, skipping keep-alives; nothing on a timeout or a closed socket.
    std::optional<nlohmann::json> receive(int timeout_ms = 5000);
    std::string accepted_subprotocol() const;

private:
    struct impl;
    std::unique_ptr<impl> m_impl;
};

// The upgrade's HTTP status when the server refuses it (0 when the socket just closes).
int ws_refusal_status(unsigned short port, const std::string& path, const std::string& subprotocol,
                      std::optional<std::string> origin);

}  // namespace devnet::testing
