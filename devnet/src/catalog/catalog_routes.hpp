#pragma once
// Files served outside /api: bundle ZIPs, the unpacked files of every bundle under /games/{id}/ and
// /game-files/{id}/, and release downloads under /download/.
#include <memory>

#include "catalog/game_catalog.hpp"
#include "catalog/releases.hpp"
#include "http/router.hpp"

namespace devnet::catalog {

void add_file_routes(http::router& routes, std::shared_ptr<const game_catalog> games,
                     std::shared_ptr<const release_shelf> releases);

} // namespace devnet::catalog
