#pragma once
// A prepared SQLite statement with bound parameters; the only way the store runs SQL with outside values.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace roomd {

class TStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TStatement {
public:
    TStatement(sqlite3* db, std::string_view sql);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    /// Parameters are numbered from 1, as in SQLite.
    TStatement& bind(int index, std::int64_t value);
    TStatement& bind(int index, std::string_view text);
    TStatement& bindReal(int index, double value);
    TStatement& bindBlob(int index, std::span<const std::uint8_t> bytes);
    /// Advances to the next row; false when done. Throws TStoreError on failure.
    bool step();
    /// Runs a statement that returns no rows.
    void run();
    /// Makes the statement ready to run again; the bound values stay until bound anew.
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    double real(int column) const;
    std::vector<std::uint8_t> blob(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace roomd
