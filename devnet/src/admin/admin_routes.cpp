/*
 * Registers the /devnet control routes for wallets, key approval, fault settings and outage. Every
 * handler is wrapped by guarded, which refuses non-loopback callers, demands a JSON content type
 * on POST and parses the body into an object before the handler runs. GET handlers receive an
 * empty object instead. Handlers read and change the shared services: wallets and keys on the
 * network, fault settings and outage on the fault injector, and open sockets on the hub. Network
 * errors become HTTP answers through refusal.
 */
#include "admin/admin_routes.hpp"

#include "chain/formats.hpp"
#include "http/json_body.hpp"
#include "http/loopback_host.hpp"

namespace devnet::admin {
namespace {

using nlohmann::json;
using http::request;
using http::response;

bool is_loopback(std::string_view address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

// Wraps a handler with the checks every admin call gets. POSTs must be JSON, which a foreign page
// cannot send without a preflight that the CORS policy refuses.
http::handler guarded(std::function<response(const request&, const json&)> fn) {
    return [fn = std::move(fn)](const request& req) {
        // Both the peer address and the Host header must be loopback. A request from this machine
        // that names another host in Host is still answered with 403.
        if (!is_loopback(req.remote_address) || !http::is_loopback_host(req.header("host")))
            return response::error(403, "admin endpoints are loopback-only");
        // GET and other non-POST calls see this empty object, so the body readers in their
        // handlers find no members.
        json body = json::object();
        if (req.method == "POST") {
            if (!http::has_json_content_type(req)) return response::error(415, "Content-Type must be application/json");
            auto parsed = http::parse_json_object(req.body);
            // A body that is not a JSON object is refused here with the parser's own message, and
            // the handler never runs.
            if (!parsed) return response::error(400, parsed.err().message);
            body = std::move(*parsed);
        }
        return fn(req, body);
    };
}

// An error flagged as bad_input becomes 400, and every other network error becomes 404.
response refusal(const error& e) { return response::error(e.bad_input ? 400 : 404, e.message); }

json wallet_json(const chain::wallet_info& w) {
    return {{"name", w.name}, {"walletAddress", w.wallet_address}, {"minerAddress", w.miner_address}};
}

json faults_json(const faults::fault_injector& f) {
    const auto& o = f.settings();
    return {{"dropSocket", o.drop_socket}, {"tooMany", o.too_many}, {"reject", o.reject},
            {"delayMs", o.delay_ms},      {"delayProb", o.delay_prob}, {"outage", f.outage()},
            {"seed", std::to_string(f.seed())}};
}

// A field that is absent keeps the current value. A present field must be a number from 0 to 1:
// 0.25 passes, while 1.5, -0.1 or the string "0.5" fail with a message naming the field.
result<double> probability(const json& body, std::string_view name, double current) {
    auto it = body.find(name);
    if (it == body.end()) return current;
    if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1)
        return bad_input("'" + std::string(name) + "' must be a number from 0 to 1");
    return it->get<double>();
}

}  // namespace

void register_routes(http::router& routes, services& s) {
    routes.get("/devnet/health", guarded([&s](const request&, const json&) {
                   return response::json(200, {{"ok", true},
                                               {"wallets", s.network.wallets().size()},
                                               {"connections", s.hub.connection_count()},
                                               {"outage", s.faults.outage()}});
               }));

    routes.get("/devnet/wallets", guarded([&s](const request&, const json&) {
                   json list = json::array();
                   for (const auto& w : s.network.wallets()) list.push_back(wallet_json(w));
                   return response::json(200, {{"wallets", list}});
               }));

    routes.post("/devnet/wallets", guarded([&s](const request&, const json& body) {
                    auto name = http::string_member(body, "name");
                    if (!name) return response::error(400, name.err().message);
                    // If the wallet already exists, it is returned with 200 rather than 201, so
                    // repeating the call does not fail. Only a new name reaches create_wallet.
                    if (auto existing = s.network.find_wallet(*name)) return response::json(200, wallet_json(*existing));
                    auto w = s.network.create_wallet(*name);
                    if (!w) return refusal(w.err());
                    return response::json(201, wallet_json(*w));
                }));

    routes.get("/devnet/wallets/:name", guarded([&s](const request& req, const json&) {
                   auto w = s.network.find_wallet(req.params.at("name"));
                   // The 404 text shows the name after normalisation, not as the caller typed it.
                   if (!w) return response::error(404, "wallet " + chain::normalise_wallet_name(req.params.at("name")) +
                                                           " is not active");
                   auto m = s.network.miner(w->miner_address);
                   json keys = json::array();
                   for (const auto& k : s.network.keys_of(w->name))
                       keys.push_back({{"appId", k.app_id},
                                       {"publicKey", k.public_key},
                                       {"userId", k.user_id},
                                       {"registeredAt", std::to_string(k.registered_at_ms)}});
                   auto out = wallet_json(*w);
                   // Balances and miner counters are sent as decimal strings.
                   out["liquid"] = std::to_string(w->liquid_nano);
                   out["locked"] = std::to_string(m->locked_nano);
                   out["miner"] = {{"tapSum", std::to_string(m->tap_sum)},
                                   {"tapSum5m", std::to_string(m->tap_sum_5m)},
                                   {"epochStart", std::to_string(m->epoch_start)},
                                   {"epoch5mStart", std::to_string(m->epoch_5m_start)},
                                   {"longEpochStart", std::to_string(m->long_epoch_start)},
                                   {"sessionActive", m->session_active}};
                   out["keys"] = keys;
                   return response::json(200, out);
               }));

    routes.post("/devnet/approve", guarded([&s](const request&, const json& body) {
                    auto wallet = http::string_member(body, "walletName");
                    auto key = http::string_member(body, "publicKey");
                    auto app = http::string_member(body, "appId");
                    // All three required fields are checked before userId. The first missing one
                    // supplies the 400 message.
                    for (const auto* r : {&wallet, &key, &app})
                        if (!*r) return response::error(400, r->err().message);
                    auto user = http::optional_string_member(body, "userId");
                    if (!user) return response::error(400, user.err().message);
                    // A missing userId is registered as an empty string. The answer echoes the
                    // normalised forms of the app id and key.
                    auto done = s.network.register_key(*wallet, *app, *key, user->value_or(""));
                    if (!done) return refusal(done.err());
                    auto w = s.network.find_wallet(*wallet);
                    return response::json(200, {{"ok", true},
                                                {"wallet", w->name},
                                                {"minerAddress", w->miner_address},
                                                {"appId", *chain::normalise_app_id(*app)},
                                                {"publicKey", *chain::normalise_public_key(*key)}});
                }));

    routes.get("/devnet/faults", guarded([&s](const request&, const json&) {
                   return response::json(200, faults_json(s.faults));
               }));

    routes.post("/devnet/faults", guarded([&s](const request&, const json& body) {
                    // Starting from the current settings lets a body that names only some fields
                    // leave the others unchanged. All four probabilities are validated before
                    // anything is written, so one bad field leaves every setting as it was.
                    auto o = s.faults.settings();
                    auto drop = probability(body, "dropSocket", o.drop_socket);
                    auto many = probability(body, "tooMany", o.too_many);
                    auto reject = probability(body, "reject", o.reject);
                    auto delay_prob = probability(body, "delayProb", o.delay_prob);
                    for (const auto* r : {&drop, &many, &reject, &delay_prob})
                        if (!*r) return response::error(400, r->err().message);
                    if (auto it = body.find("delayMs"); it != body.end()) {
                        // delayMs must be an integer from 0 to 600000. A float such as 5.5 is
                        // refused even though it lies inside the range.
                        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 600000)
                            return response::error(400, "'delayMs' must be an integer from 0 to 600000");
                        o.delay_ms = it->get<int>();
                    }
                    o.drop_socket = *drop;
                    o.too_many = *many;
                    o.reject = *reject;
                    o.delay_prob = *delay_prob;
                    // All new values go to the injector in one update call, after every check has
                    // passed.
                    s.faults.update(o);
                    return response::json(200, faults_json(s.faults));
                }));

    routes.post("/devnet/outage", guarded([&s](const request&, const json& body) {
                    auto on = http::bool_member(body, "on");
                    if (!on) return response::error(400, on.err().message);
                    s.faults.set_outage(*on);
                    // Switching the outage on also drops every open socket on the hub. Switching
                    // it off leaves connections alone.
                    if (*on) s.hub.drop_all();
                    return response::json(200, {{"outage", *on}});
                }));
}

}  // namespace devnet::admin
