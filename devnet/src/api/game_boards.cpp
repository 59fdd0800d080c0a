/*
 * Keeps a fixed table of score boards and stores per-wallet scores for them in api_game_scores. A
 * board is found in one of two ways: from the leaderboard route and query parameters a client
 * sends, or from the game id and board name a score submission carries. Both searches walk the
 * table in order and take the first match, so the order of entries settles ties. game_scores
 * writes one row per submission, stamped with the clock's time, and ranks wallets by the board's
 * aggregate when a list is read.
 */
#include "api/game_boards.hpp"

namespace devnet::api {

// The table is built once on first call and returned by reference, so pointers handed out by the
// finders stay valid for the whole run. Boards of one game can differ only by selectors, as the
// two trivia-run boards differ by language.
const std::vector<game_board>& game_boards() {
    // The first board of each game names its champions; the routes are the ones the hub's full lists ask for.
    static const std::vector<game_board> boards = {
        {"blade-rush", "Blade Rush", "match", "leaderboard", {}, board_aggregate::best, "score"},
        {"block-stack", "Block Stack", "marathon", "leaderboard", {{"mode", "marathon"}}, board_aggregate::best,
         "score"},
        {"gem-swap", "Gem Swap", "levels_completed", "leaderboard", {{"metric", "levels_completed"}},
         board_aggregate::total, "levels_completed"},
        {"orbit-guard", "Orbit Guard", "total", "leaderboard", {{"mode", "total"}, {"metric", "score"}},
         board_aggregate::total, "score"},
        {"tile-merge", "Tile Merge", "endless", "leaderboard", {{"mode", "endless"}}, board_aggregate::best, "score"},
        {"sea-grid", "Sea Grid", "daily", "leaderboard", {{"mode", "daily"}}, board_aggregate::best, "score"},
        {"king-board", "King Board", "ai_normal", "leaderboard", {{"mode", "ai_normal"}}, board_aggregate::latest,
         "elo"},
        {"trivia-run", "Trivia Run", "solo_en", "leaderboard", {{"mode", "solo"}, {"language", "en"}},
         board_aggregate::best, "score"},
        {"trivia-run", "Trivia Run", "solo_ru", "leaderboard", {{"mode", "solo"}, {"language", "ru"}},
         board_aggregate::best, "score"},
        {"card-table", "Card Table", "hands", "leaderboard/by-hands", {}, board_aggregate::total, "hands"},
        {"three-line", "Three Line", "vs_ai", "leaderboard", {{"mode", "vs_ai"}}, board_aggregate::best, "score"},
        {"slide-grid", "Slide Grid", "puzzle", "leaderboard", {{"mode", "puzzle"}}, board_aggregate::best, "score"},
        {"star-tap", "Star Tap", "classic", "leaderboard", {}, board_aggregate::best, "score"},
    };
    return boards;
}

const game_board* find_board_for_route(std::string_view game_id, std::string_view route,
                                       const std::map<std::string, std::string>& query) {
    for (const auto& board : game_boards()) {
        if (board.game_id != game_id || board.route != route) continue;
        bool matches = true;
        // Every selector must be present in the query with an equal value. Query keys the board
        // does not name are ignored, and a board with no selectors matches any query. For
        // trivia-run with mode=solo and language=ru, the en board fails on language and the ru
        // board is returned.
        for (const auto& [key, value] : board.selectors) {
            auto it = query.find(key);
            if (it == query.end() || it->second != value) matches = false;
        }
        if (matches) return &board;
    }
    return nullptr;
}

const game_board* find_board(std::string_view game_id, std::string_view name) {
    // An empty name stops at the game's first entry in table order; is_board_game relies on this.
    for (const auto& board : game_boards())
        if (board.game_id == game_id && (name.empty() || board.board == name)) return &board;
    return nullptr;
}

bool is_board_game(std::string_view game_id) { return find_board(game_id, "") != nullptr; }

game_scores::game_scores(store::database& db, const chain::clock& clock) : db_(db), clock_(clock) {}

void game_scores::submit(const game_board& board, const std::string& wallet, std::int64_t value) {
    db_.prepare("INSERT INTO api_game_scores (game_id, board, wallet, value, at_ms) VALUES (?, ?, ?, ?, ?)")
        .bind_all(board.game_id, board.board, wallet, value, clock_.now_ms())
        .run();
}

std::vector<board_rank> game_scores::top(const game_board& board, std::int64_t limit) {
    const char* text = nullptr;
    // The aggregate decides each wallet's value. best takes the highest single submission, total
    // adds them all, and latest keeps the value of the wallet's row with the highest id. Equal
    // values are ordered by wallet text, so the order is stable.
    switch (board.aggregate) {
    case board_aggregate::best:
        text = "SELECT wallet, MAX(value) AS v FROM api_game_scores WHERE game_id = ?1 AND board = ?2 "
               "GROUP BY wallet ORDER BY v DESC, wallet LIMIT ?3";
        break;
    case board_aggregate::total:
        text = "SELECT wallet, saturating_sum(value) AS v FROM api_game_scores WHERE game_id = ?1 AND board = ?2 "
               "GROUP BY wallet ORDER BY v DESC, wallet LIMIT ?3";
        break;
    case board_aggregate::latest:
        text = "SELECT g.wallet, g.value AS v FROM api_game_scores g WHERE g.game_id = ?1 AND g.board = ?2 "
               "AND g.id = (SELECT MAX(h.id) FROM api_game_scores h "
               "WHERE h.game_id = g.game_id AND h.board = g.board AND h.wallet = g.wallet) "
               "ORDER BY v DESC, g.wallet LIMIT ?3";
        break;
    }
    auto q = db_.prepare(text);
    q.bind(1, board.game_id).bind(2, board.board).bind(3, limit);
    std::vector<board_rank> out;
    while (q.step()) out.push_back({static_cast<std::int64_t>(out.size() + 1), q.text(0), q.int64(1)});
    return out;
}

} // namespace devnet::api
