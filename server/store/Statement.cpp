/*
 * Wraps one SQLite prepared statement. The constructor prepares it, the bind calls fill its
 * numbered parameters, step() or run() execute it, and the column readers copy values out of the
 * current row. Every SQLite error becomes a TStoreError carrying the connection's message, and
 * reset() lets the same statement run again with new bindings.
 */
#include "server/store/Statement.h"

#include <sqlite3.h>

namespace roomd {

TStatement::TStatement(sqlite3* db, std::string_view sql) : m_db(db) {
    // Passing the explicit length lets SQLite read the view without needing a terminating zero.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        throw TStoreError(std::string("cannot prepare statement: ") + sqlite3_errmsg(db));
}

TStatement::~TStatement() {
    sqlite3_finalize(m_stmt);
}

TStatement& TStatement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        throw TStoreError(std::string("cannot bind: ") + sqlite3_errmsg(m_db));
    return *this;
}

TStatement& TStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after this call.
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        throw TStoreError(std::string("cannot bind: ") + sqlite3_errmsg(m_db));
    return *this;
}

TStatement& TStatement::bindReal(int index, double value) {
    if (sqlite3_bind_double(m_stmt, index, value) != SQLITE_OK)
        throw TStoreError(std::string("cannot bind: ") + sqlite3_errmsg(m_db));
    return *this;
}

TStatement& TStatement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    // A zero-length blob, not NULL, for an empty span (whose data may be null).
    if (sqlite3_bind_blob(m_stmt, index, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                          static_cast<int>(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        throw TStoreError(std::string("cannot bind: ") + sqlite3_errmsg(m_db));
    return *this;
}

bool TStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any result other than a row or the end throws, such as a busy database or a broken
    // constraint.
    throw TStoreError(std::string("statement failed: ") + sqlite3_errmsg(m_db));
}

void TStatement::run() {
    while (step()) {
    }
}

void TStatement::reset() {
    sqlite3_reset(m_stmt);
}

std::int64_t TStatement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string TStatement::text(int column) const {
    const auto* p = sqlite3_column_text(m_stmt, column);
    // A NULL column gives a null pointer and so an empty string. The byte count is read after the
    // text, so it matches the converted value.
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column)) : std::string();
}

double TStatement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

std::vector<std::uint8_t> TStatement::blob(int column) const {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
    // A NULL or zero-length blob gives a null pointer, and both are read as an empty vector.
    return p ? std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(m_stmt, column)) : std::vector<std::uint8_t>();
}

} // namespace roomd
