// Per-game score lists. Each game keeps named boards; a board's list is asked for by the game's
// leaderboard route and query selectors (for example mode=endless).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chain/clock.hpp"
#include "store/database.hpp"

namespace devnet::api {

enum class board_aggregate { best, total, latest };

struct game_board {
    std::string game_id;
    std::string game_name;
    std::string board;      // name used when a game submits a score
    std::string route;      // path after "/{game_id}/"
    std::vector<std::pair<std::string, std::string>> selectors; // query values that pick this board
    board_aggregate aggregate;
    std::string metric;     // what the value counts, shown with the champions
    std::int64_t ceiling;   // more than one round of the game can give: a higher value is refused
};

struct board_rank {
    std::int64_t rank = 0;
    std::string wallet;
    std::int64_t value = 0;
};

const std::vector<game_board>& game_boards();
// The game's board for a leaderboard route whose selectors all appear in the query; nullptr when none.
const game_board* find_board_for_route(std::string_view game_id, std::string_view route,
                                       const std::map<std::string, std::string>& query);
// A board by name, or the game's first board when name is empty; nullptr when unknown.
const game_board* find_board(std::string_view game_id, std::string_view name);
bool is_board_game(std::string_view game_id);
// Throws api_error (400, code "score_out_of_reach") for a value above the board's ceiling.
void check_reachable(const game_board& board, std::int64_t value);

class game_scores {
public:
    game_scores(store::database& db, const chain::clock& clock);
    // Callers check the value with check_reachable first.
    void submit(const game_board& board, const std::string& wallet, std::int64_t value);
    std::vector<board_rank> top(const game_board& board, std::int64_t limit);

private:
    store::database& db_;
    const chain::clock& clock_;
};

} // namespace devnet::api
