#include "support/http_client.hpp"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace devnet::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

void set_timeouts(tcp::socket& socket, int ms) {
    // Splits milliseconds into seconds and microseconds: 10000 ms gives {10, 0} and 1500 ms gives
    // {1, 500000}.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

// Names are compared case-insensitively; with a repeated field, the first in arrival order wins.
std::optional<std::string> http_reply::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (beast::iequals(k, name)) return v;
    return std::nullopt;
}

http_reply http_request(unsigned short port, const http_call& call) {
    asio::io_context ioc;
    tcp::socket socket(ioc);
    // This connect overload throws on failure, unlike the write and read below, which collect
    // errors in ec.
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    set_timeouts(socket, 10000);
    bhttp::request<bhttp::string_body> req{bhttp::string_to_verb(call.method), call.target, 11};
    // Host carries call.host with the port, so a test can present another name for the same
    // loopback address.
    req.set(bhttp::field::host, call.host + ":" + std::to_string(port));
    // Set after Host, so a Host entry in call.headers replaces the default one.
    for (const auto& [k, v] : call.headers) req.set(k, v);
    req.body() = call.body;
    // Fills in Content-Length from the body, so callers never set it.
    req.prepare_payload();
    http_reply reply;
    beast::error_code ec;
    // A write error does not return early; the read below decides whether any answer came back.
    bhttp::write(socket, req, ec);
    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::string_body> parser;
    // Raises the parser's body limit to 64 MiB so that large replies are read whole.
    parser.body_limit(64 * 1024 * 1024);
    // A HEAD reply may announce a length with no body after it; skip stops the parser from waiting
    // for one.
    if (call.method == "HEAD") parser.skip(true);
    bhttp::read(socket, buffer, parser, ec);
    // Once the headers have parsed, a later read error still yields the status and headers.
    if (ec && !parser.is_header_done()) return reply;  // dropped without an answer
    auto res = parser.release();
    reply.status = static_cast<int>(res.result_int());
    for (const auto& field : res) reply.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    reply.body = res.body();
    return reply;
}

std::string raw_exchange(unsigned short port, const std::string& bytes, int timeout_ms) {
    asio::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    set_timeouts(socket, timeout_ms);
    beast::error_code ec;
    asio::write(socket, asio::buffer(bytes), ec);
    std::string out;
    char chunk[4096];
    // Any error, including end of file when the server closes, ends the loop; the bytes read so
    // far are returned either way.
    for (;;) {
        auto n = socket.read_some(asio::buffer(chunk), ec);
        if (ec) break;
        out.append(chunk, n);
    }
    return out;
}

http_reply graphql(unsigned short port, const std::string& operation, const nlohmann::json& variables,
                   const std::string& host) {
    http_call call;
    call.method = "POST";
    call.target = "/graphql";
    call.host = host;
    call.headers = {{"Content-Type", "application/json"}};
    // The query text is the operation name wrapped in "query { }", so "me" becomes "query { me }".
    call.body = nlohmann::json{{"operationName", operation}, {"query", "query { " + operation + " }"},
                               {"variables", variables}}
                    .dump();
    return http_request(port, call);
}

struct ws_client::impl {
    asio::io_context ioc;
    websocket::stream<tcp::socket> ws{ioc};
    std::string subprotocol;
};

ws_client::ws_client(unsigned short port, const std::string& path, const std::string& subprotocol,
                     const std::string& host, std::optional<std::string> origin)
    : m_impl(std::make_unique<impl>()) {
    auto& sock = m_impl->ws.next_layer();
    sock.connect({asio::ip::make_address("127.0.0.1"), port});
    set_timeouts(sock, 10000);
    // The stream stores the decorator, so it captures copies of the arguments. The subprotocol
    // header is always sent here, even when empty, unlike in ws_refusal_status.
    m_impl->ws.set_option(websocket::stream_base::decorator([subprotocol, origin](websocket::request_type& req) {
        req.set(bhttp::field::sec_websocket_protocol, subprotocol);
        if (origin) req.set(bhttp::field::origin, *origin);
    }));
    websocket::response_type res;
    // This overload throws on failure; the response is kept to read which subprotocol the server
    // chose.
    m_impl->ws.handshake(res, host + ":" + std::to_string(port), path);
    m_impl->subprotocol = std::string(res[bhttp::field::sec_websocket_protocol]);
}

ws_client::~ws_client() {
    beast::error_code ec;
    // Closes the TCP socket without a WebSocket close frame, ignoring errors so the destructor
    // cannot throw.
    m_impl->ws.next_layer().close(ec);
}

void ws_client::send(const nlohmann::json& message) { m_impl->ws.write(asio::buffer(message.dump())); }

bool ws_client::try_send(const std::string& text) {
    beast::error_code ec;
    m_impl->ws.write(asio::buffer(text), ec);
    return !ec;
}

void ws_client::shrink_receive_buffer() {
    // The operating system may adjust the requested size.
    m_impl->ws.next_layer().set_option(asio::socket_base::receive_buffer_size(4096));
}

std::optional<nlohmann::json> ws_client::receive(int timeout_ms) {
    // Resets both timeouts on every call, so the value also governs later sends on this socket.
    set_timeouts(m_impl->ws.next_layer(), timeout_ms);
    for (;;) {
        beast::flat_buffer buffer;
        beast::error_code ec;
        m_impl->ws.read(buffer, ec);
        if (ec) return std::nullopt;
        // Parses without exceptions: text that is not JSON comes back as a discarded value, not as
        // an error.
        auto message = nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
        // The timeout applies to each read, so a stream of keep-alives can keep this loop going
        // past timeout_ms.
        if (message.is_object() && message.value("type", "") == "ka") continue;
        return message;
    }
}

std::string ws_client::accepted_subprotocol() const { return m_impl->subprotocol; }

int ws_refusal_status(unsigned short port, const std::string& path, const std::string& subprotocol,
                      std::optional<std::string> origin) {
    asio::io_context ioc;
    websocket::stream<tcp::socket> ws{ioc};
    ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
    set_timeouts(ws.next_layer(), 10000);
    ws.set_option(websocket::stream_base::decorator([subprotocol, origin](websocket::request_type& req) {
        if (!subprotocol.empty()) req.set(bhttp::field::sec_websocket_protocol, subprotocol);
        if (origin) req.set(bhttp::field::origin, *origin);
    }));
    websocket::response_type res;
    beast::error_code ec;
    ws.handshake(res, "127.0.0.1:" + std::to_string(port), path, ec);
    // 101 stands for an accepted upgrade; on failure res holds whatever status the refusal
    // carried.
    if (!ec) return 101;
    return static_cast<int>(res.result_int());
}

}  // namespace devnet::testing
