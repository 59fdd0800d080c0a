#pragma once
// Transport-free WebSocket endpoint: the server owns the socket, a handler sees text messages.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "http/message.hpp"

namespace devnet::http {

class ws_sender {
public:
    virtual ~ws_sender() = default;
    virtual void send(std::string text) = 0;
    // abrupt: drop the TCP connection without a close frame, as a failing network would.
    virtual void close(bool abrupt) = 0;
};

class ws_handler {
public:
    virtual ~ws_handler() = default;
    virtual void on_open(std::shared_ptr<ws_sender> sender) = 0;
    virtual void on_message(std::string_view text) = 0;
    virtual void on_close() = 0;
};

// Returns the handler for an accepted upgrade; the request has passed CORS and route checks.
using ws_factory = std::function<std::shared_ptr<ws_handler>(const request&)>;

}  // namespace devnet::http
