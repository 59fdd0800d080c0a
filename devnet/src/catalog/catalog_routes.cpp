/*
 * Registers the GET routes for bundle files, bundle ZIPs and release downloads. Bundle data comes
 * from the shared game_catalog, which each handler holds by shared_ptr. Release downloads are
 * streamed from disk. Every route replies through file_reply, so byte ranges work on all of them.
 */
#include "catalog/catalog_routes.hpp"

#include "catalog/body_sources.hpp"
#include "catalog/file_reply.hpp"
#include "content/content_types.hpp"

namespace devnet::catalog {
namespace {

http::response not_found() { return http::response::error(404, "not found"); }

http::handler bundle_file(std::shared_ptr<const game_catalog> games, bool documents_elsewhere) {
    return [games, documents_elsewhere](const http::request& req) {
        // When games have their own origin, a same-site page navigation is refused here before any
        // lookup.
        if (documents_elsewhere && is_same_site_document(req))
            return http::response::error(403, "games open from their own origin");
        const game_bundle* bundle = games->find(req.params.at("id"));
        if (!bundle) return not_found();
        std::string path = req.params.at("*");
        // A bare /games/<id>/ opens the bundle's index.html.
        if (path.empty()) path = "index.html";
        auto it = bundle->files.find(path);
        if (it == bundle->files.end()) return not_found();
        // The content type follows the path inside the bundle, not the bundle id.
        auto res = file_reply(req, it->second, content::content_type_for(path));
        // Entry pages are opened with ?v=<time>; the rest may be revalidated cheaply.
        res.set_header("Cache-Control", "no-cache");
        return res;
    };
}

} // namespace

bool is_same_site_document(const http::request& req) {
    auto site = req.header("sec-fetch-site");
    auto dest = req.header("sec-fetch-dest");
    // Both fetch-metadata headers must be present; a request lacking either, or coming from
    // another site, passes.
    if (!site || !dest || (*site != "same-origin" && *site != "same-site")) return false;
    for (const char* document : {"document", "iframe", "frame", "embed", "object"})
        if (*dest == document) return true;
    return false;
}

void add_game_file_routes(http::router& routes, std::shared_ptr<const game_catalog> games) {
    // The games' own origin serves the same files with no document check.
    routes.get("/games/:id/*", bundle_file(games, false));
    routes.get("/game-files/:id/*", bundle_file(games, false));
}

void add_file_routes(http::router& routes, std::shared_ptr<const game_catalog> games,
                     std::shared_ptr<const release_shelf> releases, bool games_elsewhere) {
    routes.get("/games/:id/*", bundle_file(games, games_elsewhere));
    routes.get("/game-files/:id/*", bundle_file(games, games_elsewhere));

    routes.get("/bundles/:file", [games](const http::request& req) {
        constexpr std::string_view suffix = ".zip";
        std::string_view file = req.params.at("file");
        // The name must be longer than ".zip" and end with it: "pong.zip" looks up id "pong",
        // while ".zip" or "pong.tar" gives 404.
        if (file.size() <= suffix.size() || file.substr(file.size() - suffix.size()) != suffix) return not_found();
        const game_bundle* bundle = games->find(file.substr(0, file.size() - suffix.size()));
        if (!bundle) return not_found();
        // The ZIP is the catalog's; the reply reads from it as it sends instead of copying it.
        auto res = file_reply(req, memory_source(games, bundle->zip), "application/zip");
        res.set_header("Content-Disposition", "attachment; filename=\"" + bundle->id + ".zip\"");
        return res;
    });

    routes.get("/download/:name", [releases](const http::request& req) {
        const std::string& name = req.params.at("name");
        auto path = releases->download(name);
        // An unknown name and a file that cannot be opened both answer 404.
        auto source = path ? open_file_source(*path) : nullptr;
        if (!source) return not_found();
        auto res = file_reply(req, std::move(source), content::content_type_for(name));
        res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
        return res;
    });
}

} // namespace devnet::catalog
