#pragma once
// Method + path pattern → handler. Patterns are literal segments, ":name" for one segment (in
// request::params), and a final "*" for the rest of the path (params["*"]). Routes are tried in the
// order added, except that routes ending in "*" are tried after all others. A path that a specific
// route has answers 405 for its other methods rather than reaching a catch-all; a catch-all alone
// never makes a 405.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "http/message.hpp"
#include "http/websocket.hpp"

namespace devnet::http {

using handler = std::function<response(const request&)>;

class router {
public:
    void add(std::string method, std::string_view pattern, handler fn);
    void get(std::string_view pattern, handler fn) { add("GET", pattern, std::move(fn)); }
    void post(std::string_view pattern, handler fn) { add("POST", pattern, std::move(fn)); }
    void put(std::string_view pattern, handler fn) { add("PUT", pattern, std::move(fn)); }
    void del(std::string_view pattern, handler fn) { add("DELETE", pattern, std::move(fn)); }

    // WebSocket upgrades on an exact path; the client must offer `subprotocol`.
    void websocket(std::string path, std::string subprotocol, ws_factory factory);

    struct match {
        const handler* fn = nullptr;
        std::map<std::string, std::string> params;
        // Filled when a specific route has the path but not the method (405); empty means 404.
        std::vector<std::string> allowed_methods;
    };
    match find(std::string_view method, std::string_view path) const;

    struct ws_route {
        std::string path;
        std::string subprotocol;
        ws_factory factory;
    };
    const ws_route* find_websocket(std::string_view path) const;

private:
    struct route {
        std::string method;
        std::vector<std::string> segments;
        bool wildcard = false;
        handler fn;
    };
    static bool matches(const route& r, const std::vector<std::string_view>& parts,
                        std::map<std::string, std::string>& params);

    std::vector<route> m_routes;
    std::vector<ws_route> m_ws_routes;
};

}  // namespace devnet::http
