#include "content/content_routes.hpp"

#include "content/static_files.hpp"
#include "http/dispatcher.hpp"

namespace devnet::content {

void register_sdk_routes(http::router& routes, services& s) {
    for (std::string name : {"quill_sdk.js", "quill_sdk_bg.wasm"}) {
        routes.get("/quill-sdk-v2/" + name, [&s, name](const http::request&) {
            auto res = file_response(s.sdk_dir, name);
            if (!res) return http::response::text(404, "SDK file " + name + " is not built\n");
            // The `v` query names the version; devnet rebuilds may reuse it, so caches revalidate.
            res->set_header("Cache-Control", "no-cache");
            return *res;
        });
    }
}

void register_ui_routes(http::router& routes, services& s) {
    if (s.opts.ui_dir.empty()) return;
    routes.get("/*", [&s](const http::request& req) {
        // The JSON areas' unknown paths are not screens: they stay JSON 404s, never the page.
        if (http::is_json_area(req.path)) return http::response::error(404, "not found");
        const auto& path = req.params.at("*");
        if (auto res = file_response(s.opts.ui_dir, path.empty() ? "index.html" : path)) {
            res->set_header("Cache-Control", "no-cache");
            return *res;
        }
        // Single-page fallback for screen paths; a missing asset stays a 404.
        auto last = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        if (last.find('.') == std::string::npos) {
            if (auto index = file_response(s.opts.ui_dir, "index.html")) {
                index->set_header("Cache-Control", "no-cache");
                return *index;
            }
        }
        return http::response::text(404, "not found\n");
    });
}

}  // namespace devnet::content
