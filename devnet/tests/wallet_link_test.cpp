// The wallet link service: decoding the deep-link envelope, and the pages it answers with.
#include <gtest/gtest.h>

#include "faults/fault_injector.hpp"
#include "http/url.hpp"
#include "support/chain_fixture.hpp"
#include "support/link_builder.hpp"
#include "wallet/link_envelope.hpp"
#include "wallet/link_pages.hpp"
#include "wallet/link_routes.hpp"

namespace devnet::testing {
namespace {

// Built on chain_fixture, so alice's wallet and her fixture key exist before each test.
class WalletLink : public chain_fixture {
protected:
    // A link for a fresh random key, which differs from the fixture's key. expire_at is Unix
    // seconds one day past the manual clock: at t0, 1734150000000 ms, it is 1734150000 + 86400 =
    // 1734236400.
    link_fields valid() {
        link_fields f;
        f.public_key = key_pair::generate().public_hex();
        f.expire_at = clock.now_ms() / 1000 + 86400;
        return f;
    }
};

// Each case builds a payload from shared fields; error is text the failure message must contain.
struct decode_case {
    const char* name;
    std::function<std::string(const link_fields&)> payload;
    const char* error;  // nothing: decodes
};

TEST_F(WalletLink, DecodesTheEnvelope) {
    auto fields = valid();
    const decode_case cases[] = {
        {"as the app builds it", [](const link_fields& f) { return link_payload(f); }, nullptr},
        {"with '+' in its base64",
         [](const link_fields& f) {
             // The EXPECT checks the premise: without a '+', this case would repeat the first one.
             auto p = envelope(base64(inner_json(f)), f.expire_at, "\"note\":\"~~~\",");
             EXPECT_NE(p.find('+'), std::string::npos);
             return p;
         },
         nullptr},
        {"'+' turned into spaces on the way",
         [](const link_fields& f) {
             auto p = envelope(base64(inner_json(f)), f.expire_at, "\"note\":\"~~~\",");
             // Form decoding of a query turns '+' into a space; such a payload must still decode
             // as the original.
             for (auto& c : p)
                 if (c == '+') c = ' ';
             return p;
         },
         nullptr},
        {"padding stripped",
         [](const link_fields& f) {
             auto p = link_payload(f);
             while (!p.empty() && p.back() == '=') p.pop_back();
             return p;
         },
         nullptr},
        {"empty", [](const link_fields&) { return std::string(); }, "no payload"},
        {"not base64", [](const link_fields&) { return std::string("!!!"); }, "not valid base64"},
        {"not JSON", [](const link_fields&) { return base64("hello"); }, "not a JSON object"},
        {"no data", [](const link_fields&) { return base64(R"({"expire_at":1,"signature":"00"})"); }, "'data'"},
        {"expire_at as text",
         [](const link_fields& f) {
             return base64("{\"data\":\"" + base64(inner_json(f)) + "\",\"expire_at\":\"soon\",\"signature\":\"" +
                           std::string(64, 'a') + "\"}");
         },
         "expire_at"},
        {"short signature",
         [](const link_fields& f) {
             return base64("{\"data\":\"" + base64(inner_json(f)) + "\",\"expire_at\":1,\"signature\":\"abc\"}");
         },
         "signature"},
        {"inner app id malformed",
         [](const link_fields& f) {
             auto g = f;
             g.app_id = "7";
             return link_payload(g);
         },
         "app_id"},
        {"inner public key malformed",
         [](const link_fields& f) {
             auto g = f;
             g.public_key = "zz";
             return link_payload(g);
         },
         "public"},
        {"inner user id not a UUID",
         [](const link_fields& f) {
             auto g = f;
             g.user_id = "42";
             return link_payload(g);
         },
         "user_id"},
        {"inner data not base64", [](const link_fields& f) { return envelope("%%%", f.expire_at); }, "'data' is not valid base64"},
    };
    // Successful cases compare decoded inner fields with the shared ones; failing cases check only
    // the message text.
    for (const auto& c : cases) {
        auto decoded = wallet::decode_link_payload(c.payload(fields));
        if (!c.error) {
            ASSERT_TRUE(decoded) << c.name << ": " << decoded.err().message;
            EXPECT_EQ(decoded->username, "alice") << c.name;
            EXPECT_EQ(decoded->public_key, fields.public_key) << c.name;
            EXPECT_EQ(decoded->expire_at, fields.expire_at) << c.name;
        } else {
            ASSERT_FALSE(decoded) << c.name;
            EXPECT_NE(decoded.err().message.find(c.error), std::string::npos) << c.name << ": " << decoded.err().message;
        }
    }
}

struct page_case {
    const char* name;
    std::function<void(link_fields&)> edit;
    int status;
    const char* contains;
};

TEST_F(WalletLink, PagesAnswerEachOutcome) {
    // Wires a link_service directly over the fixture's database, clock and network, with a default
    // CORS policy and options, then calls its route handlers without any socket.
    ws::session_hub hub(*net);
    faults::fault_injector faults({}, 1);
    http::cors_policy cors;
    options opts;
    services s{*db, clock, *net, hub, faults, cors, opts, ""};
    wallet::link_service service(s, "test-secret");
    http::router routes;
    service.register_routes(routes);
    auto get = [&](const std::string& payload, const std::string& host = "127.0.0.1:8787") {
        http::request req;
        req.method = "GET";
        req.path = "/deeplinks/wallet/set-mining-keys";
        req.query = "payload=" + payload;
        req.headers.emplace_back("host", host);
        return (*routes.find("GET", req.path).fn)(req);
    };

    const page_case cases[] = {
        {"confirmation", nullptr, 200, "Register mining key"},
        {"expired a second ago", [&](link_fields& f) { f.expire_at = clock.now_ms() / 1000 - 1; }, 410, "expired"},
        {"unknown wallet, echoed escaped", [](link_fields& f) { f.username = "<script>alert(1)</script>"; }, 404,
         "&lt;script&gt;alert(1)&lt;/script&gt;"},
    };
    for (const auto& c : cases) {
        auto f = valid();
        if (c.edit) c.edit(f);
        auto res = get(link_payload(f));
        EXPECT_EQ(res.status, c.status) << c.name;
        EXPECT_NE(res.body.find(c.contains), std::string::npos) << c.name;
        // Applies to every case, including the confirmation and the expiry page.
        EXPECT_EQ(res.body.find("<script>"), std::string::npos) << c.name;
        EXPECT_EQ(res.header("content-type").value_or(""), "text/html; charset=utf-8") << c.name;
    }

    // The confirmation page names the wallet and the key's fingerprint; confirming registers the key.
    auto f = valid();
    auto payload = link_payload(f);
    auto page = get(payload);
    EXPECT_NE(page.body.find(wallet::key_fingerprint(f.public_key)), std::string::npos);
    // The payload is percent-encoded as form data so base64's '+', '/' and '=' survive form
    // decoding. Host defaults to localhost:8787, a different loopback name from GET's default.
    auto post = [&](const std::string& token, const std::string& host = "localhost:8787") {
        http::request req;
        req.method = "POST";
        req.path = "/deeplinks/wallet/set-mining-keys";
        req.body = "payload=" + http::percent_encode(payload) + "&token=" + token;
        req.headers.emplace_back("host", host);
        return (*routes.find("POST", req.path).fn)(req);
    };
    // Under a foreign name for 127.0.0.1 (DNS rebinding) the page shows no token and takes none.
    auto rebound = get(payload, "rebind.example:8787");
    EXPECT_EQ(rebound.status, 403);
    // The refused page must not even contain the token.
    EXPECT_EQ(rebound.body.find(service.token_for(payload)), std::string::npos);
    EXPECT_EQ(post(service.token_for(payload), "rebind.example:8787").status, 403);
    // Checked through alice's first key: the refused post left it unchanged.
    EXPECT_NE(net->keys_of("alice")[0].public_key, f.public_key);

    // A token for another, equally valid payload must not confirm this one, because a token is
    // tied to the payload it was made for.
    auto forged = link_payload(valid());
    EXPECT_EQ(post(service.token_for(forged)).status, 403) << "a token for another payload";
    EXPECT_NE(net->keys_of("alice")[0].public_key, f.public_key);
    // Only this payload's own token, under an accepted host, registers the key and records the
    // link's user_id.
    auto done = post(service.token_for(payload));
    EXPECT_EQ(done.status, 200);
    EXPECT_NE(done.body.find("Mining key registered"), std::string::npos);
    EXPECT_EQ(net->keys_of("alice")[0].public_key, f.public_key);
    EXPECT_EQ(net->keys_of("alice")[0].user_id, f.user_id);
}

// Covers all five characters: <, >, &, double quote, and single quote, which becomes the numeric
// &#39;.
TEST(HtmlEscape, EscapesEverythingThatCouldOpenMarkup) {
    EXPECT_EQ(wallet::html_escape(R"(<a href="x" onclick='y'>&</a>)"),
              "&lt;a href=&quot;x&quot; onclick=&#39;y&#39;&gt;&amp;&lt;/a&gt;");
}

}  // namespace
}  // namespace devnet::testing
