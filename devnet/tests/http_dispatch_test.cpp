// Routing and the transport-free request handling: CORS, preflights, HEAD, error shapes.
#include <gtest/gtest.h>

#include "http/dispatcher.hpp"
#include "http/loopback_host.hpp"
#include "http/url.hpp"

namespace devnet::http {
namespace {

// Answers 200 with the tag as the plain-text body, so a test can tell which handler ran by finding
// that tag.
response echo(const std::string& tag) {
    return response::text(200, tag);
}

// The body field is matched as a substring; "static " for the root path passes because the
// catch-all parameter is empty there.
struct route_case {
    const char* method;
    const char* path;
    int status;
    const char* body;  // substring
};

// dispatch is declared after routes and cors so both exist when it is built; the tests expect the
// routes and origins added later in SetUp to reach it.
class Dispatch : public ::testing::Test {
protected:
    router routes;
    cors_policy cors;
    dispatcher dispatch{routes, cors};

    void SetUp() override {
        cors.allow_defaults(8787);
        routes.get("/api/scores/:game", [](const request& r) { return echo("score " + r.params.at("game")); });
        routes.post("/graphql", [](const request&) { return echo("graphql"); });
        routes.get("/api/hours", [](const request&) { return echo("hours"); });
        // This is registered before /boom, yet GET /boom still reaches its own handler and yields
        // 500, so here the specific route wins over the wildcard.
        routes.get("/*", [](const request& r) { return echo("static " + r.params.at("*")); });
        routes.get("/boom", [](const request&) -> response { throw std::runtime_error("boom"); });
    }

    // The Origin header is added only when one is given; leaving it out makes a request that is
    // not a CORS request.
    response call(const std::string& method, const std::string& path, std::optional<std::string> origin = {}) {
        request req;
        req.method = method;
        req.path = path;
        if (origin) req.headers.emplace_back("origin", *origin);
        return dispatch.handle(req);
    }
};

TEST_F(Dispatch, Routes) {
    const route_case cases[] = {
        {"GET", "/api/scores/tetra", 200, "score tetra"},
        {"GET", "/api/hours", 200, "hours"},
        {"GET", "/api/hours/", 200, "hours"},
        {"POST", "/graphql", 200, "graphql"},
        {"GET", "/graphql", 405, "method not allowed"},  // owned path: no catch-all with another method
        {"GET", "/games/a/index.html", 200, "static games/a/index.html"},
        {"GET", "/", 200, "static "},
        {"DELETE", "/api/hours", 405, "\"error\""},
        // The GET catch-all owns no path: other methods elsewhere are unknown, not disallowed.
        {"POST", "/api/nothing", 404, "\"error\""},
        {"PUT", "/nothing", 404, "not found"},
        {"GET", "/boom", 500, "internal error"},
    };
    for (const auto& c : cases) {
        auto res = call(c.method, c.path);
        EXPECT_EQ(res.status, c.status) << c.method << ' ' << c.path;
        EXPECT_NE(res.body.find(c.body), std::string::npos) << c.method << ' ' << c.path << ": " << res.body;
    }
    // /api/hours has only a GET route, so the Allow header on a DELETE is exactly "GET".
    EXPECT_EQ(call("DELETE", "/api/hours").header("allow"), "GET");
}

// An empty router makes every path unknown: under /api the 404 is a JSON error object, and
// elsewhere it is plain text.
TEST_F(Dispatch, UnknownPathsAnswerJsonOnlyInJsonAreas) {
    router bare;
    dispatcher d(bare, cors);
    request api;
    api.method = "GET";
    api.path = "/api/nothing";
    auto res = d.handle(api);
    EXPECT_EQ(res.status, 404);
    EXPECT_EQ(nlohmann::json::parse(res.body), (nlohmann::json{{"error", "not found"}}));
    request page = api;
    page.path = "/nothing";
    EXPECT_EQ(d.handle(page).header("content-type"), "text/plain; charset=utf-8");
}

TEST_F(Dispatch, CorsAdmitsOnlyTheHostAndDevnetOrigins) {
    struct origin_case {
        const char* origin;
        bool allowed;
    };
    // Matching is exact on scheme, host and port: another port, the literal "null" origin and a
    // longer host under the app scheme are all refused.
    const origin_case cases[] = {
        {"tapquarry://app", true},        {"http://127.0.0.1:8787", true}, {"http://localhost:8787", true},
        {"http://127.0.0.1:8788", false}, {"https://evil.example", false}, {"null", false},
        {"tapquarry://app.evil", false},
    };
    for (const auto& c : cases) {
        auto res = call("GET", "/api/hours", c.origin);
        EXPECT_EQ(res.status, c.allowed ? 200 : 403) << c.origin;
        EXPECT_EQ(res.header("access-control-allow-origin"), c.allowed ? std::optional<std::string>(c.origin) : std::nullopt)
            << c.origin;
        // An admitted preflight gets 204 on a POST-only path, instead of the 405 that other
        // methods get there.
        auto pre = call("OPTIONS", "/graphql", c.origin);
        EXPECT_EQ(pre.status, c.allowed ? 204 : 403) << c.origin;
    }
    auto pre = call("OPTIONS", "/graphql", "tapquarry://app");
    EXPECT_NE(pre.header("access-control-allow-methods")->find("POST"), std::string::npos);
    // Requests without an Origin (curl, the SDK outside a browser) are not CORS requests.
    EXPECT_EQ(call("POST", "/graphql").status, 200);
}

TEST_F(Dispatch, HeadAnswersLikeGetWithoutBody) {
    auto res = call("HEAD", "/api/hours");
    EXPECT_EQ(res.status, 200);
    EXPECT_TRUE(res.body.empty());
    // Five is the length of the GET body "hours", and it is reported even though the HEAD body is
    // empty.
    EXPECT_EQ(res.header("content-length"), "5");
}

TEST(Url, QueryValuesKeepPlusAndDecodeEscapes) {
    request req;
    // query_param keeps '+' but decodes escapes, so "ab+c%2Bd%3D%3D" becomes "ab+c+d=="; a bad
    // escape such as "%zz" makes the value absent.
    req.query = "payload=ab+c%2Bd%3D%3D&x=1&bad=%zz";
    EXPECT_EQ(req.query_param("payload"), "ab+c+d==");
    EXPECT_EQ(req.query_param("x"), "1");
    EXPECT_EQ(req.query_param("bad"), std::nullopt);
    // With true as the second argument, '+' becomes a space.
    EXPECT_EQ(parse_query("a=b+c", true)[0].second, "b c");
    EXPECT_EQ(percent_decode("%4"), std::nullopt);
}

TEST(LoopbackHost, OnlyLoopbackNamesWithOrWithoutAPort) {
    // A trailing dot, an empty or non-numeric port, another 127 address and any text after the
    // port are refused; the letter case of localhost does not matter.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {"127.0.0.1", true},         {"127.0.0.1:8787", true},        {"localhost:8787", true},
        {"LOCALHOST", true},         {"[::1]:8787", true},            {"[::1]", true},
        {std::nullopt, false},       {"", false},                     {"rebind.example", false},
        {"rebind.example:8787", false}, {"127.0.0.1.rebind.example", false}, {"localhost.:8787", false},
        {"127.0.0.1:", false},       {"127.0.0.1:87a", false},        {"127.0.0.2:8787", false},
        {"localhost:8787@evil", false},
    };
    for (const auto& [host, expected] : cases) EXPECT_EQ(is_loopback_host(host), expected) << host.value_or("(none)");
}

}  // namespace
}  // namespace devnet::http
