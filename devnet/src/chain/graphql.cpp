/*
 * Turns a GraphQL-shaped POST body into a call on the network and a JSON reply. execute_graphql
 * checks the envelope, run dispatches on operationName, reads that operation's variables with the
 * member helpers and calls one network method, and answer wraps either the data or the error.
 * Counters, times and amounts go out as decimal strings. The query text must be present, but
 * dispatch looks only at the operation name.
 */
#include "chain/graphql.hpp"

#include <limits>
#include <map>

#include "http/json_body.hpp"

namespace devnet::chain {
namespace {

using nlohmann::json;
using http::integer_member;
using http::string_member;

// Refusals that are not bad input keep status 200 and carry their message in an errors body; only
// bad input gets 400.
graphql_answer answer(const error& e) { return {e.bad_input ? 400 : 200, graphql_errors(e)}; }

graphql_answer answer(json data) { return {200, json{{"data", std::move(data)}}}; }

// Accepts durationMs as a decimal string below the int64 maximum, so "60000" gives 60000; any
// other string, or a number, goes through integer_member, whose failure is reported as bad input.
result<std::int64_t> duration_member(const json& vars) {
    auto it = vars.find("durationMs");
    if (it != vars.end() && it->is_string()) {
        auto v = http::parse_u64(it->get_ref<const std::string&>());
        if (v && *v < static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(*v);
    }
    auto v = integer_member(vars, "durationMs");
    if (!v) return bad_input("'durationMs' must be an integer");
    return v;
}

// A decimal text whatever JSON type carried it, so that signed texts stay byte-exact.
result<std::string> decimal_member(const json& vars, std::string_view name) {
    // An unsigned number such as 1700000000000 becomes the text "1700000000000"; anything else
    // must pass string_member.
    auto it = vars.find(name);
    if (it != vars.end() && it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
    auto v = string_member(vars, name);
    if (!v) return bad_input(v.err().message);
    return v;
}

// Each item must be an object with x and y in 32-bit range and t as Unix milliseconds; the first
// bad item aborts with a message naming its index, for example taps[2].x.
result<std::vector<tap>> taps_member(const json& vars) {
    auto it = vars.find("taps");
    if (it == vars.end() || !it->is_array()) return bad_input("'taps' must be an array of {x, y, t}");
    std::vector<tap> taps;
    taps.reserve(it->size());
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& item = (*it)[i];
        auto where = "taps[" + std::to_string(i) + "]";
        if (!item.is_object()) return bad_input(where + " must be an object {x, y, t}");
        tap t;
        // Loops over x and y through pointers into t, so both get the same range check.
        for (auto [name, target] : {std::pair{"x", &t.x}, std::pair{"y", &t.y}}) {
            auto v = item.find(name);
            // Unsigned JSON numbers above 2^63 would wrap to negatives as int64: refuse them as such.
            if (v == item.end() || !v->is_number_integer() ||
                (v->is_number_unsigned() && v->get<std::uint64_t>() > INT32_MAX) ||
                v->get<std::int64_t>() < INT32_MIN || v->get<std::int64_t>() > INT32_MAX)
                return bad_input(where + "." + name + " must be a 32-bit integer");
            *target = static_cast<std::int32_t>(v->get<std::int64_t>());
        }
        auto time = http::u64_member(item, "t");
        if (!time) return bad_input(where + ".t must be Unix milliseconds");
        t.t = *time;
        taps.push_back(t);
    }
    return taps;
}

// Reads a string variable or returns the bad-input answer from the enclosing function; the order
// of these calls decides which missing variable is reported first.
#define TRY_STRING(var, name)                                \
    auto var = string_member(vars, name);                    \
    if (!var) return answer(bad_input(var.err().message))

// reject_dice may be empty; it is rolled only for SubmitSessionRoot, and only after all of that
// operation's variables have parsed.
graphql_answer run(network& net, const std::string& op, const json& vars, const std::function<bool()>& reject_dice) {
    if (op == "MinerAddressByWalletName") {
        TRY_STRING(name, "walletName");
        auto address = net.miner_address_by_wallet_name(*name);
        if (!address) return answer(address.err());
        return answer(json{{"minerAddress", *address}});
    }
    if (op == "MinerAccount") {
        TRY_STRING(address, "address");
        auto m = net.miner(*address);
        if (!m) return answer(m.err());
        // A miner's counters and locked reward go out as decimal strings, while keyRegistered and
        // sessionActive stay booleans.
        return answer(json{{"miner",
                            {{"address", m->address},
                             {"tapSum", std::to_string(m->tap_sum)},
                             {"tapSum5m", std::to_string(m->tap_sum_5m)},
                             {"epochStart", std::to_string(m->epoch_start)},
                             {"epoch5mStart", std::to_string(m->epoch_5m_start)},
                             {"longEpochStart", std::to_string(m->long_epoch_start)},
                             {"lockedReward", std::to_string(m->locked_nano)},
                             {"keyRegistered", m->key_registered},
                             {"sessionActive", m->session_active}}}});
    }
    // The outcome is a flag and a reason; only a failure of the call itself becomes an error.
    if (op == "CanStartSession") {
        TRY_STRING(address, "address");
        TRY_STRING(key, "publicKey");
        auto c = net.can_start(*address, *key);
        if (!c) return answer(c.err());
        return answer(json{{"canStart", c->can_start}, {"reason", c->reason}});
    }
    if (op == "StartSession") {
        TRY_STRING(address, "address");
        TRY_STRING(key, "publicKey");
        TRY_STRING(app, "appId");
        auto duration = duration_member(vars);
        if (!duration) return answer(duration.err());
        TRY_STRING(signature, "signature");
        auto timestamp = decimal_member(vars, "timestamp");
        if (!timestamp) return answer(timestamp.err());
        auto t = net.start_session(*address, *key, *duration, *app, *timestamp, *signature);
        if (!t) return answer(t.err());
        return answer(json{{"sessionId", t->session_id},
                           {"nonce", t->nonce},
                           {"startedAt", std::to_string(t->started_at_ms)},
                           {"endsAt", std::to_string(t->ends_at_ms)},
                           {"maxTaps", t->max_taps}});
    }
    if (op == "SubmitSessionRoot") {
        TRY_STRING(session, "sessionId");
        TRY_STRING(root, "root");
        TRY_STRING(signature, "signature");
        auto taps = taps_member(vars);
        if (!taps) return answer(taps.err());
        bool reject = reject_dice && reject_dice();
        auto s = net.submit_session(*session, *taps, *root, *signature, reject);
        if (!s) return answer(s.err());
        return answer(json{{"accepted", s->accepted}, {"credited", s->credited}, {"reason", s->reason}});
    }
    if (op == "ClaimReward") {
        TRY_STRING(address, "address");
        TRY_STRING(key, "publicKey");
        TRY_STRING(signature, "signature");
        auto timestamp = decimal_member(vars, "timestamp");
        if (!timestamp) return answer(timestamp.err());
        auto c = net.claim_reward(*address, *key, *timestamp, *signature);
        if (!c) return answer(c.err());
        return answer(json{{"claimed", std::to_string(c->claimed_nano)}, {"liquid", std::to_string(c->liquid_nano)}});
    }
    // An unknown name is not an error: the reply carries a null multifactor.
    if (op == "MultifactorByName") {
        TRY_STRING(name, "name");
        auto w = net.find_wallet(*name);
        if (!w) return answer(json{{"multifactor", nullptr}});
        return answer(json{{"multifactor", {{"address", w->wallet_address}}}});
    }
    // The liquid balance is reported under a fixed pair of nested keys, as a decimal string.
    if (op == "MultifactorBalances") {
        TRY_STRING(address, "address");
        auto liquid = net.liquid_balance(*address);
        if (!liquid) return answer(liquid.err());
        return answer(json{{"balances", {{"wobbletgame", {{"1", std::to_string(*liquid)}}}}}});
    }
    if (op == "MiningKeysPropagated") {
        TRY_STRING(address, "address");
        TRY_STRING(key, "publicKey");
        TRY_STRING(app, "appId");
        auto p = net.keys_propagated(*address, *key, *app);
        if (!p) return answer(p.err());
        return answer(json{{"propagated", *p}});
    }
    // Anything not matched above is bad input and gets status 400.
    return answer(bad_input("unknown operation '" + op + "'"));
}

}  // namespace

json graphql_errors(const error& e) {
    json item{{"message", e.message}};
    if (e.exit_code) item["extensions"] = {{"exit_code", *e.exit_code}};
    return json{{"errors", json::array({item})}};
}

// The body must be a JSON object with string operationName and query; each failure returns 400
// with its message.
graphql_answer execute_graphql(network& net, std::string_view body, const std::function<bool()>& reject_dice) {
    auto request = http::parse_json_object(body);
    if (!request) return answer(bad_input(request.err().message));
    auto op = string_member(*request, "operationName");
    if (!op) return answer(bad_input(op.err().message));
    auto query = string_member(*request, "query");
    if (!query) return answer(bad_input(query.err().message));
    // Read in place: the variables are the client's, and nothing here needs a copy of them.
    static const json no_variables = json::object();
    const json* vars = &no_variables;
    // Absent or null variables become the shared empty object, so each operation then reports its
    // own missing-variable message; any other non-object is refused.
    if (auto it = request->find("variables"); it != request->end() && !it->is_null()) {
        if (!it->is_object()) return answer(bad_input("'variables' must be an object"));
        vars = &*it;
    }
    return run(net, *op, *vars, reject_dice);
}

}  // namespace devnet::chain
