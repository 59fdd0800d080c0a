/*
 * Wraps one SQLite connection. open configures it and registers a saturating_sum aggregate.
 * prepare hands out statements from a cache keyed by SQL text, and statement binds, steps and
 * reads columns on the cached sqlite3_stmt without owning it. A statement resets itself and clears
 * its bindings when destroyed, while the database finalizes every cached statement and closes the
 * connection at its own end. Failures after open become store_error exceptions, and transaction
 * rolls back unless commit succeeded.
 */
#include "store/database.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <limits>

namespace devnet::store {
namespace {

// saturating_sum(x): SUM that stops at the 64-bit limits. SQLite's SUM fails the whole query with
// "integer overflow" instead, so one wallet's huge total would take every list it appears in down.
void saturating_sum_step(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // SQLite zero-fills the aggregate context on the first call, so the total starts at 0. A null
    // context (allocation failed) and NULL rows leave the total unchanged.
    auto* total = static_cast<sqlite3_int64*>(sqlite3_aggregate_context(ctx, sizeof(sqlite3_int64)));
    if (!total || sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    sqlite3_int64 value = sqlite3_value_int64(argv[0]);
    // On overflow the builtin returns true, and the total is clamped by the sign of the addend.
    // For example, max-5 plus 10 becomes max, and min+3 plus -7 becomes min.
    if (__builtin_add_overflow(*total, value, total))
        *total = value > 0 ? std::numeric_limits<sqlite3_int64>::max() : std::numeric_limits<sqlite3_int64>::min();
}

void saturating_sum_final(sqlite3_context* ctx) {
    // Size 0 allocates nothing and yields null when no row was stepped, so an empty group sums to
    // 0 rather than SUM's NULL.
    auto* total = static_cast<sqlite3_int64*>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_int64(ctx, total ? *total : 0);
}

// ROW and DONE count as success, so step can pass any sqlite3_step result through here.
void check(sqlite3* db, int rc, std::string_view what) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    throw store_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

result<std::unique_ptr<database>> database::open(const std::string& path) {
    sqlite3* handle = nullptr;
    // NOMUTEX drops SQLite's per-connection mutex; the connection is meant for one thread.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : "out of memory";
        // The handle can be non-null after a failed open and still needs closing; closing a null
        // handle is a no-op.
        sqlite3_close(handle);
        return fail("cannot open database " + path + ": " + message);
    }
    // The handle is wrapped before the function is registered, so the early returns below close it
    // through the destructor.
    std::unique_ptr<database> db(new database(handle));
    rc = sqlite3_create_function_v2(handle, "saturating_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                    saturating_sum_step, saturating_sum_final, nullptr);
    if (rc != SQLITE_OK) return fail(std::string("cannot register saturating_sum: ") + sqlite3_errmsg(handle));
    try {
        db->exec("PRAGMA foreign_keys = ON");
        // WAL, NORMAL sync and the busy timeout apply only to a file database.
        if (path != ":memory:") {
            db->exec("PRAGMA journal_mode = WAL");
            db->exec("PRAGMA synchronous = NORMAL");
            db->exec("PRAGMA busy_timeout = 2000");
        }
    } catch (const store_error& e) {
        return fail(e.what());
    }
    return db;
}

database::~database() {
    for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
    sqlite3_close(m_handle);
}

void database::exec(std::string_view sql) {
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(m_handle, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string what = message ? message : "unknown error";
        sqlite3_free(message);
        throw store_error("sqlite: " + what);
    }
}

// The cache key is the exact SQL text, so the same query with different whitespace is prepared
// separately. A failed prepare throws and caches nothing.
statement database::prepare(std::string_view sql) {
    std::string key(sql);
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        check(m_handle, sqlite3_prepare_v3(m_handle, key.c_str(), static_cast<int>(key.size()),
                                           SQLITE_PREPARE_PERSISTENT, &stmt, nullptr),
              "prepare");
        it = m_cache.emplace(std::move(key), stmt).first;
    }
    // Every statement made from the same SQL shares this one sqlite3_stmt, so only one of them may
    // be in use at a time.
    return statement(*this, it->second);
}

std::int64_t database::changes() const { return sqlite3_changes(m_handle); }

// IMMEDIATE takes the write lock at once. On a file database a locked file waits up to the 2000 ms
// busy timeout before exec throws.
database::transaction::transaction(database& db) : m_db(db) { m_db.exec("BEGIN IMMEDIATE"); }

// A destructor must not throw, so a failed rollback is swallowed.
database::transaction::~transaction() {
    if (!m_done) {
        try {
            m_db.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void database::transaction::commit() {
    // m_done is set only after COMMIT succeeds, so a COMMIT that throws still gets rolled back by
    // the destructor.
    m_db.exec("COMMIT");
    m_done = true;
}

// After a move m_stmt is null, so the moved-from object leaves the shared statement alone.
statement::~statement() {
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

statement& statement::bind(int index, std::int64_t v) {
    check(m_db->m_handle, sqlite3_bind_int64(m_stmt, index, v), "bind");
    return *this;
}

statement& statement::bind(int index, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so v need not outlive this call.
    check(m_db->m_handle, sqlite3_bind_text(m_stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT),
          "bind");
    return *this;
}

statement& statement::bind(int index, std::nullptr_t) {
    check(m_db->m_handle, sqlite3_bind_null(m_stmt, index), "bind");
    return *this;
}

bool statement::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    check(m_db->m_handle, rc, "step");
    return false;
}

std::int64_t statement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::string statement::text(int column) const {
    auto p = sqlite3_column_text(m_stmt, column);
    // column_text is read before column_bytes, and the length comes from column_bytes, so embedded
    // NUL bytes are kept. A NULL column reads as an empty string.
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column)) : std::string{};
}

bool statement::is_null(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

}  // namespace devnet::store
