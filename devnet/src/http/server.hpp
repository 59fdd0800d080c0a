#pragma once
// HTTP/1.1 and WebSocket server on one loopback address, one I/O thread. This header stays free of
// Beast and Asio so that only server.cpp pays for them.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "common/result.hpp"
#include "http/cors.hpp"
#include "http/message.hpp"
#include "http/router.hpp"

namespace devnet::http {

// What to do with a request before it is routed (fault injection, outages).
struct verdict {
    enum class action { proceed, drop, respond };
    action what = action::proceed;
    response answer;        // for respond
    int delay_ms = 0;       // applied before proceeding or responding
};
using pre_dispatch_hook = std::function<verdict(const request&, bool websocket_upgrade)>;

struct server_config {
    std::string address = "127.0.0.1";
    unsigned short port = 0;  // 0: any free port
    std::size_t body_limit = 1024 * 1024;
    std::chrono::milliseconds request_timeout{30000};
    std::size_t ws_message_limit = 64 * 1024;
    // A client that does not read its socket is dropped once this much waits to be sent to it.
    std::size_t ws_send_queue_limit = 4 * 1024 * 1024;
    std::chrono::milliseconds tick_interval{1000};
    // Streamed answers are read and sent this much at a time, each chunk once the last one left.
    std::size_t stream_chunk_bytes = 64 * 1024;
};

class server {
public:
    server(server_config config, const router& routes, const cors_policy& cors);
    ~server();
    server(const server&) = delete;
    server& operator=(const server&) = delete;

    // Another loopback port with routes and origins of its own (admin controls, a second origin for
    // untrusted content); its bound port. `hooked`: whether the pre-dispatch hook sees its requests.
    // Call before run().
    result<unsigned short> listen_also(unsigned short port, const router& routes, const cors_policy& cors,
                                       bool hooked);

    void set_pre_dispatch(pre_dispatch_hook hook);
    // Called on the I/O thread every tick_interval.
    void set_tick(std::function<void()> tick);

    // Binds and listens; the bound port on success.
    result<unsigned short> listen();
    // Serves until SIGINT, SIGTERM or stop().
    void run();
    // Safe from any thread.
    void stop();

    struct impl;  // opaque; public only so that the sessions in server.cpp can name it

private:
    std::unique_ptr<impl> m_impl;
};

}  // namespace devnet::http
