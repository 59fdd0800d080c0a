/*
 * Serves HTTP/1.1 and WebSocket on one io_context driven by a single thread. Each listener owns an
 * acceptor and a dispatcher, and accepting a connection starts an http_session. The session reads
 * one request at a time under size and time limits and turns it into a transport-free request. It
 * then checks the origin, any WebSocket route and the pre-dispatch hook, writes a buffered or
 * streamed answer, and loops while keep-alive holds. An upgrade moves the stream into a
 * ws_session, which sends text through a bounded queue one frame at a time. Sessions are kept
 * alive only by the shared pointers captured in their pending handlers, and all of them reference
 * the config and listeners held by server::impl.
 */
#include "http/server.hpp"

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <memory>
#include <vector>
#include <iostream>
#include <optional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "http/dispatcher.hpp"
#include "http/url.hpp"

namespace devnet::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using beast_request = bhttp::request<bhttp::string_body>;
using beast_response = bhttp::response<bhttp::string_body>;

// Splits the header value at commas, trims whitespace from each token and compares tokens exactly:
// "chat, devnet.v1" offers "devnet.v1" through its second token, and an empty header offers
// nothing.
bool offers_subprotocol(std::string_view offered, std::string_view wanted) {
    while (!offered.empty()) {
        auto comma = offered.find(',');
        auto token = offered.substr(0, comma);
        while (!token.empty() && std::isspace(static_cast<unsigned char>(token.front()))) token.remove_prefix(1);
        while (!token.empty() && std::isspace(static_cast<unsigned char>(token.back()))) token.remove_suffix(1);
        if (token == wanted) return true;
        if (comma == std::string_view::npos) break;
        offered.remove_prefix(comma + 1);
    }
    return false;
}

std::optional<request> to_request(const beast_request& in, const std::string& remote) {
    request out;
    out.method = std::string(in.method_string());
    out.target = std::string(in.target());
    // With no '?', q is npos and substr takes the whole target as the path.
    auto q = out.target.find('?');
    auto decoded = percent_decode(std::string_view(out.target).substr(0, q));
    if (!decoded || decoded->empty() || (*decoded)[0] != '/') return std::nullopt;
    out.path = std::move(*decoded);
    if (q != std::string::npos) out.query = out.target.substr(q + 1);
    for (const auto& field : in) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        out.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    out.body = in.body();
    out.remote_address = remote;
    return out;
}

}  // namespace

// One listening port and what answers on it.
struct listener {
    // Held by reference, so the router must outlive the server.
    const router& routes;
    dispatcher dispatch;
    // Whether requests on this port go through the server's pre-dispatch hook.
    bool hooked;
    tcp::acceptor acceptor;
    // Delays the next accept after a failed one.
    asio::steady_timer accept_retry;

    // The acceptor is created closed; impl::listen opens, binds and starts it.
    listener(asio::io_context& ioc, const router& r, const cors_policy& cors, bool hook)
        : routes(r), dispatch(r, cors), hooked(hook), acceptor(ioc), accept_retry(ioc) {}
};

struct server::impl {
    server_config config;
    pre_dispatch_hook pre_dispatch;
    std::function<void()> tick;

    // A concurrency hint of 1 matches the single thread that runs the loop, and sessions share
    // state without locks on that basis.
    asio::io_context ioc{1};
    std::vector<std::unique_ptr<listener>> listeners;
    // The signals are registered at construction, but nothing waits on them until run().
    asio::signal_set signals{ioc, SIGINT, SIGTERM};
    asio::steady_timer tick_timer{ioc};
    bool stopping = false;

    // The first listener is always hooked, and it is the one server::listen binds.
    impl(server_config c, const router& r, const cors_policy& cors) : config(std::move(c)) {
        listeners.push_back(std::make_unique<listener>(ioc, r, cors, true));
    }

    result<unsigned short> listen(listener& l, unsigned short port);
    void accept(listener& l);
    void schedule_tick();
    void shutdown();
};

namespace {

// Owns the upgraded stream and acts as the handler's ws_sender; every pending operation holds a
// shared pointer to it, so it lives as long as any read, write or close is outstanding.
class ws_session : public std::enable_shared_from_this<ws_session>, public ws_sender {
public:
    ws_session(beast::tcp_stream stream, std::shared_ptr<ws_handler> handler, std::size_t message_limit,
               std::size_t queue_limit)
        : m_ws(std::move(stream)), m_handler(std::move(handler)), m_queue_limit(queue_limit) {
        // A message over this size fails the read, which ends the session through finish.
        m_ws.read_message_max(message_limit);
    }

    void start(beast_request req, std::string subprotocol) {
        // The HTTP request timeout is switched off here so that the WebSocket idle timeout governs
        // the connection instead.
        beast::get_lowest_layer(m_ws).expires_never();
        // Pings at half the idle timeout keep a quiet but healthy subscriber connected.
        auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeouts.keep_alive_pings = true;
        m_ws.set_option(timeouts);
        m_ws.set_option(websocket::stream_base::decorator([subprotocol](websocket::response_type& res) {
            res.set(bhttp::field::server, "devnet");
            res.set(bhttp::field::sec_websocket_protocol, subprotocol);
        }));
        // Accepts with the request already read by the HTTP session; if the handshake fails,
        // m_open is still false, so the handler sees neither on_open nor on_close.
        m_ws.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->finish();
            self->m_open = true;
            // on_open runs before the first read, so the handler can send at once.
            self->m_handler->on_open(self);
            self->read();
        });
    }

    // Sends are ignored before the handshake and after close. The limit counts every queued byte,
    // including the message currently being written: with a 4 MiB limit and 3.9 MiB waiting, a 200
    // KiB message drops the client.
    void send(std::string text) override {
        if (m_closed || !m_open) return;
        if (m_queued_bytes + text.size() > m_queue_limit) {
            std::cout << "[devnet] websocket client dropped: it does not read what it is sent" << std::endl;
            return close(true);
        }
        m_queued_bytes += text.size();
        m_queue.push_back(std::move(text));
        // Only one async_write may be outstanding, so a send during a write just queues and the
        // completion sends it next.
        if (!m_writing) write();
    }

    void close(bool abrupt) override {
        if (m_closed) return;
        m_closed = true;
        // A close before the handshake, or an abrupt close, shuts the socket without a close
        // frame; any pending operations then complete with errors.
        if (abrupt || !m_open) {
            beast::error_code ignored;
            beast::get_lowest_layer(m_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(m_ws).socket().close(ignored);
            return;
        }
        if (m_writing) {
            // The front message is being written from; the write completion sends the close frame.
            while (m_queue.size() > 1) m_queue.pop_back();
            return;
        }
        // With nothing in flight, unsent messages are discarded and the close frame goes out at
        // once.
        m_queue.clear();
        send_close();
    }

private:
    // The completion ignores its error; capturing self only keeps the session alive until the
    // close handshake ends.
    void send_close() {
        m_ws.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
    }

    void read() {
        m_ws.async_read(m_buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->finish();
            // Binary frames are reported as an empty message, so the handler still sees that
            // something arrived.
            if (!self->m_ws.got_text()) {
                self->m_buffer.consume(self->m_buffer.size());
                self->m_handler->on_message(std::string_view{});  // binary frames are not part of the protocol
            } else {
                std::string text = beast::buffers_to_string(self->m_buffer.data());
                self->m_buffer.consume(self->m_buffer.size());
                self->m_handler->on_message(text);
            }
            // No further read is started once the session has been closed.
            if (!self->m_closed) self->read();
        });
    }

    // The front message stays in the deque until its write completes, because the buffer passed to
    // async_write points into it; its bytes leave the count only then.
    void write() {
        m_writing = true;
        m_ws.text(true);
        m_ws.async_write(asio::buffer(m_queue.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->m_writing = false;
            if (ec) return self->finish();
            if (!self->m_queue.empty()) {
                self->m_queued_bytes -= self->m_queue.front().size();
                self->m_queue.pop_front();
            }
            // After a graceful close was requested, the close frame follows the finished write;
            // close() had already cut the queue down to that one message.
            if (self->m_closed) return self->send_close();
            if (!self->m_queue.empty()) self->write();
        });
    }

    // Runs at most once, and calls on_close only if on_open ran, so the handler always sees them
    // as a pair.
    void finish() {
        if (m_finished) return;
        m_finished = true;
        m_closed = true;
        if (m_open) m_handler->on_close();
    }

    websocket::stream<beast::tcp_stream> m_ws;
    std::shared_ptr<ws_handler> m_handler;
    beast::flat_buffer m_buffer;
    std::deque<std::string> m_queue;
    std::size_t m_queued_bytes = 0;
    std::size_t m_queue_limit;
    bool m_open = false;
    bool m_writing = false;
    bool m_closed = false;
    bool m_finished = false;
};

// Serves one connection, one request after another, so only one request's state (parser, streamed
// body, HEAD flag) exists at a time.
class http_session : public std::enable_shared_from_this<http_session> {
public:
    http_session(tcp::socket socket, server::impl& srv, listener& l)
        : m_stream(std::move(socket)), m_srv(srv), m_listener(l), m_timer(srv.ioc) {
        beast::error_code ec;
        // The peer may already be gone; remote_address then stays empty rather than failing the
        // session.
        auto endpoint = m_stream.socket().remote_endpoint(ec);
        if (!ec) m_remote = endpoint.address().to_string();
    }

    void start() { read(); }

private:
    void read() {
        // A request parser handles a single message, so each request gets a new one; m_buffer is
        // kept, so bytes already read past the previous request are not lost.
        m_parser.emplace();
        m_parser->body_limit(m_srv.config.body_limit);
        m_parser->header_limit(16 * 1024);
        // A single deadline covers reading both the header and the body.
        m_stream.expires_after(m_srv.config.request_timeout);
        bhttp::async_read(m_stream, m_buffer, *m_parser,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(beast::error_code ec) {
        // The client closed cleanly between requests.
        if (ec == bhttp::error::end_of_stream) return close();
        // Worked out before the error branches, so a 413 answer to a HEAD request also loses its
        // body.
        m_head = m_parser->is_header_done() && m_parser->get().method() == bhttp::verb::head;
        // The client may still be sending the oversized body, so the 413 is followed by linger
        // rather than an immediate close.
        if (ec == bhttp::error::body_limit) {
            m_keep_alive = false;
            return write(response::error(413, "request body too large"), true);
        }
        if (ec == beast::error::timeout) return close();
        if (ec) {
            // Errors from Beast's HTTP parser share one category, so any parse failure gets a 400;
            // transport errors just close.
            if (ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category()) {
                m_keep_alive = false;
                return write(response::text(400, "malformed request\n"), true);
            }
            return close();
        }

        beast_request raw = m_parser->release();
        m_keep_alive = raw.keep_alive();
        m_version = raw.version();
        auto req = to_request(raw, m_remote);
        if (!req) {
            m_keep_alive = false;
            return write(response::text(400, "malformed request target\n"), true);
        }

        // Foreign origins are refused before anything else, faults included.
        if (auto refusal = m_listener.dispatch.check_origin(*req)) return write(std::move(*refusal), false);
        const router::ws_route* ws_route = nullptr;
        // WebSocket routes are looked up only for upgrade requests; a plain request to the same
        // path goes through normal routing.
        if (websocket::is_upgrade(raw)) ws_route = m_listener.routes.find_websocket(req->path);
        if (ws_route) {
            // A client that does not offer the route's sub-protocol gets a 400 and the connection
            // is lingered and closed.
            if (!offers_subprotocol(req->header("sec-websocket-protocol").value_or(""), ws_route->subprotocol))
                return write(response::error(400, "sub-protocol " + ws_route->subprotocol + " required"), true);
        }

        verdict v;
        // Without a hook, or on an unhooked listener, v stays at its default: proceed with no
        // delay.
        if (m_srv.pre_dispatch && m_listener.hooked) v = m_srv.pre_dispatch(*req, ws_route != nullptr);
        // Everything the next step needs is moved into the lambda, so it can run later from the
        // timer after on_read has returned.
        auto proceed = [self = shared_from_this(), req = std::move(*req), raw = std::move(raw), ws_route,
                        v]() mutable {
            if (v.what == verdict::action::drop) return self->close();
            if (v.what == verdict::action::respond) return self->write(std::move(v.answer), false);
            if (ws_route) return self->upgrade(*ws_route, req, std::move(raw));
            self->write(self->m_listener.dispatch.handle(std::move(req)), false);
        };
        // The delay applies to every verdict, drop and respond included; if the wait ends with an
        // error, proceed never runs and the session is released along with the lambda.
        if (v.delay_ms > 0) {
            m_timer.expires_after(std::chrono::milliseconds(v.delay_ms));
            m_timer.async_wait([proceed = std::move(proceed)](beast::error_code ec) mutable {
                if (!ec) proceed();
            });
        } else {
            proceed();
        }
    }

    // The factory can refuse with a null handler, which gives a 404. Otherwise the socket moves
    // into the ws_session, and this http_session goes away once its last pending handler is gone.
    void upgrade(const router::ws_route& route, const request& req, beast_request raw) {
        auto handler = route.factory(req);
        if (!handler) return write(response::error(404, "not found"), true);
        auto session = std::make_shared<ws_session>(std::move(m_stream), std::move(handler),
                                                    m_srv.config.ws_message_limit,
                                                    m_srv.config.ws_send_queue_limit);
        session->start(std::move(raw), route.subprotocol);
    }

    void write(response res, bool then_linger) {
        if (m_head) res.drop_body_for_head();
        // Lingering always ends the connection, so it overrides keep-alive.
        bool keep = m_keep_alive && !res.close_connection && !then_linger;
        auto after = [self = shared_from_this(), keep, then_linger](beast::error_code ec) {
            if (ec) return self->close();
            if (then_linger) return self->linger();
            if (!keep) return self->close();
            self->read();
        };
        // Writing the answer falls under the same deadline as reading a request.
        m_stream.expires_after(m_srv.config.request_timeout);
        if (res.streamed) return write_streamed(std::move(res), keep, std::move(after));

        auto out = std::make_shared<beast_response>();
        start_line(*out, res, keep);
        // A Content-Length already set, such as the one drop_body_for_head leaves on a HEAD
        // answer, is sent as given; otherwise prepare_payload derives it from the body.
        bool fixed_length = res.header("content-length").has_value();
        out->body() = std::move(res.body);
        if (!fixed_length) out->prepare_payload();
        // Capturing `out` keeps the message alive until the write completes.
        bhttp::async_write(m_stream, *out, [out, after](beast::error_code ec, std::size_t) { after(ec); });
    }

    template <class Message>
    void start_line(Message& out, const response& res, bool keep) {
        out.version(m_version);
        out.result(static_cast<unsigned>(res.status));
        out.set(bhttp::field::server, "devnet");
        for (const auto& [name, value] : res.headers) out.set(name, value);
        out.keep_alive(keep);
    }

    // The header, then the body a chunk at a time: the next chunk is read only once the last one has
    // gone, so a client that does not read holds one chunk, and the write timeout ends it.
    void write_streamed(response res, bool keep, std::function<void(beast::error_code)> after) {
        // An empty-body message carries only the header; its Content-Length is set by hand to the
        // slice length, and the serializer is shared so that it outlives async_write_header.
        auto out = std::make_shared<bhttp::response<bhttp::empty_body>>();
        start_line(*out, res, keep);
        out->set(bhttp::field::content_length, std::to_string(res.streamed->length));
        auto serializer = std::make_shared<bhttp::response_serializer<bhttp::empty_body>>(*out);
        // The slice and the continuation live on the session because sending spans many
        // completions; this works because requests on a connection are handled one at a time.
        m_streamed = std::move(*res.streamed);
        m_after_stream = std::move(after);
        bhttp::async_write_header(m_stream, *serializer,
                                  [self = shared_from_this(), out, serializer](beast::error_code ec, std::size_t) {
                                      if (ec) return self->end_stream(ec);
                                      self->send_chunk();
                                  });
    }

    // Each pass sends at most stream_chunk_bytes: a 150 KiB slice with 64 KiB chunks goes out as
    // 64, 64 and 22 KiB. The source may return fewer bytes than asked, and only those are written.
    void send_chunk() {
        if (m_streamed.length == 0) return end_stream({});
        m_chunk.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(m_srv.config.stream_chunk_bytes, m_streamed.length)));
        std::size_t got = m_streamed.source->read(m_streamed.first, m_chunk.data(), m_chunk.size());
        // The file shrank under us: the promised length cannot be kept, so the connection ends.
        if (got == 0) return end_stream(asio::error::make_error_code(asio::error::eof));
        // The deadline is renewed for each chunk, so a slow but steady client is not cut off by
        // the total size.
        m_stream.expires_after(m_srv.config.request_timeout);
        asio::async_write(m_stream, asio::buffer(m_chunk.data(), got),
                          [self = shared_from_this()](beast::error_code ec, std::size_t sent) {
                              if (ec) return self->end_stream(ec);
                              self->m_streamed.first += sent;
                              self->m_streamed.length -= sent;
                              self->send_chunk();
                          });
    }

    // The state is cleared and the chunk memory freed before the continuation runs, because it may
    // start reading the next request straight away.
    void end_stream(beast::error_code ec) {
        m_streamed = {};
        std::vector<char>().swap(m_chunk);
        auto after = std::move(m_after_stream);
        m_after_stream = nullptr;
        after(ec);
    }

    // After refusing a request mid-body, read and discard what the client still sends so that
    // closing does not reset the connection before the client has read the answer.
    void linger() {
        // Shutting only the send side ends the answer for the client, while the draining that
        // follows keeps its further bytes from turning the close into a reset; any error,
        // including the two-second timeout, closes the connection.
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.expires_after(std::chrono::seconds(2));
        m_drain.resize(64 * 1024);
        drain();
    }

    void drain() {
        m_stream.async_read_some(asio::buffer(m_drain), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->close();
            self->drain();
        });
    }

    // Errors are ignored: the socket may already be shut or reset by the peer.
    void close() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.socket().close(ignored);
    }

    beast::tcp_stream m_stream;
    server::impl& m_srv;
    listener& m_listener;
    asio::steady_timer m_timer;
    streamed_body m_streamed;
    std::vector<char> m_chunk;
    std::function<void(beast::error_code)> m_after_stream;
    bool m_head = false;
    beast::flat_buffer m_buffer;
    std::optional<bhttp::request_parser<bhttp::string_body>> m_parser;
    std::string m_remote;
    std::vector<char> m_drain;
    bool m_keep_alive = true;
    unsigned m_version = 11;
};

}  // namespace

// Each completion re-arms the accept for the same listener unless the server is stopping.
void server::impl::accept(listener& l) {
    l.acceptor.async_accept(ioc, [this, &l](beast::error_code ec, tcp::socket socket) {
        if (stopping) return;
        if (!ec) {
            // The new session keeps itself alive through the shared pointers in its handlers;
            // nothing else holds it.
            std::make_shared<http_session>(std::move(socket), *this, l)->start();
            return accept(l);
        }
        // Out of descriptors, say: retrying at once would spin until one is freed.
        l.accept_retry.expires_after(std::chrono::milliseconds(50));
        l.accept_retry.async_wait([this, &l](beast::error_code wait_ec) {
            if (!wait_ec && !stopping) accept(l);
        });
    });
}

// Every listener binds the configured address; a port of 0 lets the system choose, and the chosen
// port is read back from the acceptor. reuse_address lets a restart bind a port that still has
// connections in TIME_WAIT.
result<unsigned short> server::impl::listen(listener& l, unsigned short port) {
    beast::error_code ec;
    auto address = asio::ip::make_address(config.address, ec);
    if (ec) return fail("bad listen address " + config.address);
    tcp::endpoint endpoint{address, port};
    l.acceptor.open(endpoint.protocol(), ec);
    if (!ec) l.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) l.acceptor.bind(endpoint, ec);
    if (!ec) l.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail("cannot listen on " + config.address + ":" + std::to_string(port) + ": " + ec.message());
    return l.acceptor.local_endpoint().port();
}

void server::impl::schedule_tick() {
    // The next tick is timed from when this one is scheduled, after the previous callback has run.
    tick_timer.expires_after(config.tick_interval);
    tick_timer.async_wait([this](beast::error_code ec) {
        if (ec || stopping) return;
        if (tick) tick();
        schedule_tick();
    });
}

// Runs at most once. It closes the acceptors, cancels every timer and the signal wait, and stops
// the io_context, so run returns even while connections are still open.
void server::impl::shutdown() {
    if (stopping) return;
    stopping = true;
    beast::error_code ignored;
    for (auto& l : listeners) {
        l->acceptor.close(ignored);
        l->accept_retry.cancel();
    }
    signals.cancel(ignored);
    tick_timer.cancel();
    ioc.stop();
}

server::server(server_config config, const router& routes, const cors_policy& cors)
    : m_impl(std::make_unique<impl>(std::move(config), routes, cors)) {}

server::~server() = default;

void server::set_pre_dispatch(pre_dispatch_hook hook) { m_impl->pre_dispatch = std::move(hook); }

void server::set_tick(std::function<void()> tick) { m_impl->tick = std::move(tick); }

// Binds the listener that the impl constructor created.
result<unsigned short> server::listen() { return m_impl->listen(*m_impl->listeners.front(), m_impl->config.port); }

// If binding fails, the new listener is removed, so run() starts no accept on an acceptor that
// never opened.
result<unsigned short> server::listen_also(unsigned short port, const router& routes, const cors_policy& cors,
                                           bool hooked) {
    m_impl->listeners.push_back(std::make_unique<listener>(m_impl->ioc, routes, cors, hooked));
    auto bound = m_impl->listen(*m_impl->listeners.back(), port);
    if (!bound) m_impl->listeners.pop_back();
    return bound;
}

void server::run() {
    // A signal shuts down only if the wait completed normally; shutdown itself cancels this wait,
    // which then completes with an error.
    m_impl->signals.async_wait([this](beast::error_code ec, int) {
        if (!ec) m_impl->shutdown();
    });
    for (auto& l : m_impl->listeners) m_impl->accept(*l);
    m_impl->schedule_tick();
    // No request may end the process: an exception out of a handler (Beast throws on some
    // malformed input, such as a chunk trailer field of 64 KiB) drops that one connection, whose
    // handlers were unwound with it, and serving goes on.
    for (;;) {
        try {
            m_impl->ioc.run();
            // ioc.run returns normally only once shutdown has stopped the loop; after an exception
            // it is entered again with the remaining work still queued.
            return;
        } catch (const std::exception& e) {
            std::cout << "[devnet] connection dropped after an internal error: " << e.what() << std::endl;
        }
    }
}

void server::stop() {
    // Shutdown is posted onto the I/O thread, so the state it touches is changed only on that
    // thread.
    asio::post(m_impl->ioc, [this] { m_impl->shutdown(); });
}

}  // namespace devnet::http
