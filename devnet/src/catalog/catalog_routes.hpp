#pragma once
// Files served outside /api: bundle ZIPs, the unpacked files of every bundle under /games/{id}/ and
// /game-files/{id}/, and release downloads under /download/.
#include <memory>

#include "catalog/game_catalog.hpp"
#include "catalog/releases.hpp"
#include "http/router.hpp"

namespace devnet::catalog {

// `games_elsewhere`: games also have an origin of their own (see is_same_site_document).
void add_file_routes(http::router& routes, std::shared_ptr<const game_catalog> games,
                     std::shared_ptr<const release_shelf> releases, bool games_elsewhere);

// /games/ and /game-files/ alone, for the origin games run on.
void add_game_file_routes(http::router& routes, std::shared_ptr<const game_catalog> games);

// Where games have an origin of their own, the hub's origin refuses to open their pages in a frame or
// window that one of its own pages (or a sibling port's) navigated there: a game that sent its frame
// back to the hub's origin would be the hub. Other requests, and the desktop host's frames, pass.
bool is_same_site_document(const http::request& req);

} // namespace devnet::catalog
