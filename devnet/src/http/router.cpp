/*
 * Matches a method and decoded path against registered routes by splitting both pattern and path
 * into non-empty segments, so repeated or trailing slashes make no difference. add keeps wildcard
 * routes at the end of the list. find walks the list in order and returns the first route whose
 * segments and method both match. Along the way it gathers the methods of non-wildcard routes that
 * match the path but not the method, so the caller can answer 405. WebSocket routes sit in a
 * separate list and match on the exact path only.
 */
#include "http/router.hpp"

#include <algorithm>

namespace devnet::http {
namespace {

// Empty segments are skipped, so "/a//b/" gives ["a", "b"] and "/" gives an empty list; the views
// point into `path`, which must outlive the result.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos < path.size()) {
        if (path[pos] == '/') {
            ++pos;
            continue;
        }
        auto next = path.find('/', pos);
        if (next == std::string_view::npos) next = path.size();
        parts.push_back(path.substr(pos, next - pos));
        pos = next;
    }
    return parts;
}

}  // namespace

void router::add(std::string method, std::string_view pattern, handler fn) {
    route r;
    r.method = std::move(method);
    for (auto part : split_path(pattern)) r.segments.emplace_back(part);
    // Only a final "*" makes a wildcard; a "*" anywhere else stays a literal segment compared as
    // text.
    if (!r.segments.empty() && r.segments.back() == "*") {
        r.segments.pop_back();
        r.wildcard = true;
    }
    r.fn = std::move(fn);
    // Wildcard routes stay behind every exact or parameterised route.
    auto pos = r.wildcard ? m_routes.end()
                          : std::find_if(m_routes.begin(), m_routes.end(), [](const route& x) { return x.wildcard; });
    m_routes.insert(pos, std::move(r));
}

void router::websocket(std::string path, std::string subprotocol, ws_factory factory) {
    m_ws_routes.push_back({std::move(path), std::move(subprotocol), std::move(factory)});
}

bool router::matches(const route& r, const std::vector<std::string_view>& parts,
                     std::map<std::string, std::string>& params) {
    if (r.wildcard ? parts.size() < r.segments.size() : parts.size() != r.segments.size()) return false;
    // Captures go into a local map and are moved out only on success, so a failed match leaves
    // `params` untouched.
    std::map<std::string, std::string> found;
    for (std::size_t i = 0; i < r.segments.size(); ++i) {
        const auto& seg = r.segments[i];
        if (!seg.empty() && seg[0] == ':') {
            found[seg.substr(1)] = std::string(parts[i]);
        } else if (seg != parts[i]) {
            return false;
        }
    }
    if (r.wildcard) {
        std::string rest;
        for (std::size_t i = r.segments.size(); i < parts.size(); ++i) {
            if (!rest.empty()) rest += '/';
            rest += parts[i];
        }
        found["*"] = std::move(rest);
    }
    params = std::move(found);
    return true;
}

router::match router::find(std::string_view method, std::string_view path) const {
    auto parts = split_path(path);
    match result;
    for (const auto& r : m_routes) {
        // A path owned by a specific route is never handed to a catch-all with another method.
        if (r.wildcard && !result.allowed_methods.empty()) break;
        std::map<std::string, std::string> params;
        if (!matches(r, parts, params)) continue;
        // The method comparison is exact and case-sensitive, which relies on request methods
        // already being upper case.
        if (r.method == method) {
            result.fn = &r.fn;
            result.params = std::move(params);
            // Methods gathered from earlier path-only matches are discarded, so a later route with
            // the right method wins and the answer is not a 405.
            result.allowed_methods.clear();
            return result;
        }
        // A catch-all owns no path, so its method says nothing about what the path allows.
        if (r.wildcard) continue;
        // Each method is listed once, even when several routes with the same method match the
        // path.
        if (std::find(result.allowed_methods.begin(), result.allowed_methods.end(), r.method) ==
            result.allowed_methods.end())
            result.allowed_methods.push_back(r.method);
    }
    return result;
}

// The comparison is an exact string match on the decoded path: no parameters and no tolerance for
// a trailing slash.
const router::ws_route* router::find_websocket(std::string_view path) const {
    for (const auto& r : m_ws_routes) {
        if (r.path == path) return &r;
    }
    return nullptr;
}

}  // namespace devnet::http
