#pragma once
// SQLite with prepared, parameter-bound statements only: values never become SQL text.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "common/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace devnet::store {

// A storage failure (disk full, corrupt file); handlers turn it into a 500.
class store_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using value = std::variant<std::nullptr_t, std::int64_t, std::string>;

class statement;

class database {
public:
    // ":memory:" or a file path (created when missing, WAL journal).
    static result<std::unique_ptr<database>> open(const std::string& path);
    ~database();
    database(const database&) = delete;
    database& operator=(const database&) = delete;

    // Schema and pragmas only: SQL without parameters.
    void exec(std::string_view sql);
    // A cached statement; the statement is reset when the returned object goes away.
    statement prepare(std::string_view sql);

    std::int64_t changes() const;

    class transaction {
    public:
        explicit transaction(database& db);
        ~transaction();
        void commit();

    private:
        database& m_db;
        bool m_done = false;
    };

private:
    explicit database(sqlite3* handle) : m_handle(handle) {}
    sqlite3* m_handle;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
    friend class statement;
};

class statement {
public:
    statement(database& db, sqlite3_stmt* stmt) : m_db(&db), m_stmt(stmt) {}
    statement(statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) { other.m_stmt = nullptr; }
    ~statement();

    statement& bind(int index, std::int64_t v);
    statement& bind(int index, std::string_view v);
    statement& bind(int index, std::nullptr_t);
    template <class... Args>
    statement& bind_all(const Args&... args) {
        int i = 0;
        (bind_one(++i, args), ...);
        return *this;
    }

    // true while a row is available.
    bool step();
    void run() { while (step()) {} }

    std::int64_t int64(int column) const;
    std::string text(int column) const;
    bool is_null(int column) const;

private:
    template <class T>
    void bind_one(int i, const T& v) {
        if constexpr (std::is_integral_v<T>) bind(i, static_cast<std::int64_t>(v));
        else if constexpr (std::is_same_v<T, std::nullptr_t>) bind(i, nullptr);
        else bind(i, std::string_view(v));
    }

    database* m_db;
    sqlite3_stmt* m_stmt;
};

}  // namespace devnet::store
