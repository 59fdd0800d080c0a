#include "catalog/catalog_routes.hpp"

#include "catalog/disk_files.hpp"
#include "catalog/file_reply.hpp"
#include "content/content_types.hpp"

namespace devnet::catalog {
namespace {

http::response not_found() { return http::response::error(404, "not found"); }

http::handler bundle_file(std::shared_ptr<const game_catalog> games) {
    return [games](const http::request& req) {
        const game_bundle* bundle = games->find(req.params.at("id"));
        if (!bundle) return not_found();
        std::string path = req.params.at("*");
        if (path.empty()) path = "index.html";
        auto it = bundle->files.find(path);
        if (it == bundle->files.end()) return not_found();
        auto res = file_reply(req, it->second, content::content_type_for(path));
        // Entry pages are opened with ?v=<time>; the rest may be revalidated cheaply.
        res.set_header("Cache-Control", "no-cache");
        return res;
    };
}

} // namespace

void add_file_routes(http::router& routes, std::shared_ptr<const game_catalog> games,
                     std::shared_ptr<const release_shelf> releases) {
    routes.get("/games/:id/*", bundle_file(games));
    routes.get("/game-files/:id/*", bundle_file(games));

    routes.get("/bundles/:file", [games](const http::request& req) {
        constexpr std::string_view suffix = ".zip";
        std::string_view file = req.params.at("file");
        if (file.size() <= suffix.size() || file.substr(file.size() - suffix.size()) != suffix) return not_found();
        const game_bundle* bundle = games->find(file.substr(0, file.size() - suffix.size()));
        if (!bundle) return not_found();
        auto res = file_reply(req, bundle->zip, "application/zip");
        res.set_header("Content-Disposition", "attachment; filename=\"" + bundle->id + ".zip\"");
        return res;
    });

    routes.get("/download/:name", [releases](const http::request& req) {
        const std::string& name = req.params.at("name");
        auto path = releases->download(name);
        auto data = path ? read_whole_file(*path) : std::nullopt;
        if (!data) return not_found();
        auto res = file_reply(req, *data, content::content_type_for(name));
        res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
        return res;
    });
}

} // namespace devnet::catalog
