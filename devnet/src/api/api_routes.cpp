/*
 * Builds the /api routes. It loads the games catalog once when the routes are registered, adds any
 * test bundles named in the options, and logs each skipped bundle. It then opens the release shelf
 * and shares both read-only with an app_server, whose own routes are added next to the catalog's
 * file routes. When games have their own origin, their files are also served on that separate
 * router.
 */
#include "api/api_routes.hpp"

#include <iostream>
#include <memory>

#include "api/app_server.hpp"
#include "catalog/catalog_routes.hpp"

namespace devnet::api {

void register_routes(http::router& routes, services& s, http::router* game_origin) {
    routes.get("/api/health", [](const http::request&) { return http::response::json(200, {{"status", "ok"}}); });

    const std::string& games_dir = s.opts.games_dir;
    const std::string& releases_dir = s.opts.releases_dir;
    app_settings settings{s.opts.notify_bot_url, s.opts.whitelist};

    std::vector<std::string> problems;
    auto loaded = catalog::game_catalog::load(games_dir, problems);
    for (const auto& name : s.opts.test_bundles) loaded.add_test_bundle(name);
    auto games = std::make_shared<const catalog::game_catalog>(std::move(loaded));
    for (const auto& problem : problems) std::cout << "[devnet] games: skipped " << problem << "\n";
    std::cout << "[devnet] games catalog from " << games_dir << ": " << games->bundles().size() << " bundles\n";
    auto releases = std::make_shared<const catalog::release_shelf>(releases_dir);

    auto server = std::make_shared<app_server>(s.db, s.clock, s.network, games, releases, std::move(settings));
    server->add_routes(routes);
    // The last argument tells the file routes whether a separate game origin exists.
    catalog::add_file_routes(routes, games, releases, game_origin != nullptr);
    if (game_origin) catalog::add_game_file_routes(*game_origin, games);
}

} // namespace devnet::api
