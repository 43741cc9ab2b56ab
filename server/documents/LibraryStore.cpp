/*
 * Keeps library items as rows of one SQLite table and library roles in another, over a connection
 * this store opens itself. Every item query goes through select(), which builds a SELECT over the
 * fixed column list with a WHERE text from the caller, lets a callback bind the parameters and
 * turns each row into a TLibraryItem with itemFromRow; the find methods keep only the first row.
 * Values always reach SQL as bound parameters, and every WHERE text is a constant of this file.
 */
#include "server/documents/LibraryStore.h"

#include <sqlite3.h>

namespace roomd {

namespace {

// The CHECK admits only the four TItemKind values, so inserting any other kind fails. IF NOT
// EXISTS lets this run at every start against an existing database. The (room, kind) index serves
// the queries, which all filter by room first.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS library_items (
    id INTEGER PRIMARY KEY,
    room INTEGER NOT NULL,
    kind INTEGER NOT NULL CHECK (kind IN (16, 25, 50, 51)),
    name TEXT NOT NULL,
    ext TEXT NOT NULL DEFAULT '',
    size INTEGER NOT NULL,
    comment TEXT NOT NULL DEFAULT '',
    owner TEXT NOT NULL DEFAULT '',
    uploaded REAL NOT NULL DEFAULT 0,
    pages INTEGER NOT NULL DEFAULT 0,
    room_id INTEGER NOT NULL DEFAULT 0,
    tag TEXT NOT NULL DEFAULT '',
    uploader INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS library_items_by_room ON library_items (room, kind);
CREATE TABLE IF NOT EXISTS library_roles (
    user_id INTEGER PRIMARY KEY,
    role INTEGER NOT NULL
);
)";

// The order here is the index order itemFromRow reads, so both change together.
constexpr const char* kColumns =
    "id, room, kind, name, ext, size, comment, owner, uploaded, pages, room_id, tag, uploader";

// The kind is cast without a check, leaning on the table's CHECK constraint; 32-bit fields are
// narrowed from SQLite's 64-bit integers.
TLibraryItem itemFromRow(const TStatement& s) {
    TLibraryItem i;
    i.id = s.integer(0);
    i.room = static_cast<std::int32_t>(s.integer(1));
    i.kind = static_cast<TItemKind>(s.integer(2));
    i.name = s.text(3);
    i.ext = s.text(4);
    i.size = s.integer(5);
    i.comment = s.text(6);
    i.owner = s.text(7);
    i.uploaded = s.real(8);
    i.pages = static_cast<std::int32_t>(s.integer(9));
    i.roomId = static_cast<std::int32_t>(s.integer(10));
    i.tag = s.text(11);
    i.uploaderId = static_cast<std::int32_t>(s.integer(12));
    return i;
}

// Taken by value so the front item can be moved out rather than copied.
std::optional<TLibraryItem> first(std::vector<TLibraryItem> items) {
    if (items.empty())
        return std::nullopt;
    return std::move(items.front());
}

} // namespace

TLibraryStore::TLibraryStore(const std::filesystem::path& database) {
    // A failed open can still hand back a handle carrying the message, so it is closed; a null
    // handle means the allocation itself failed.
    if (sqlite3_open_v2(database.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw TStoreError("cannot open " + database.string() + ": " + why);
    }
    // A lock held by another connection to the same file is waited on for up to 2000 ms before a
    // statement fails.
    sqlite3_busy_timeout(m_db, 2000);
    char* error = nullptr;
    // The schema's statements all run here; an error text is freed with sqlite3_free as SQLite
    // requires.
    if (sqlite3_exec(m_db, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        sqlite3_close(m_db);
        throw TStoreError("cannot create the library tables: " + why);
    }
}

TLibraryStore::~TLibraryStore() {
    sqlite3_close(m_db);
}

// The placeholders ?1 to ?12 match the bind indices; the id is this connection's last inserted
// rowid, which the INTEGER PRIMARY KEY column aliases.
std::int64_t TLibraryStore::add(const TLibraryItem& i) {
    TStatement s(m_db, "INSERT INTO library_items (room, kind, name, ext, size, comment, owner, uploaded, pages, "
                       "room_id, tag, uploader) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    s.bind(1, i.room).bind(2, static_cast<std::int64_t>(i.kind)).bind(3, i.name).bind(4, i.ext).bind(5, i.size);
    s.bind(6, i.comment).bind(7, i.owner).bindReal(8, i.uploaded).bind(9, i.pages).bind(10, i.roomId);
    s.bind(11, i.tag).bind(12, i.uploaderId).run();
    return sqlite3_last_insert_rowid(m_db);
}

void TLibraryStore::remove(std::int64_t id) {
    // Deleting an id that is not there changes nothing.
    TStatement(m_db, "DELETE FROM library_items WHERE id = ?1").bind(1, id).run();
}

// The WHERE text is pasted in verbatim, so callers pass only constant SQL with placeholders, and
// may add ORDER BY after it.
std::vector<TLibraryItem> TLibraryStore::select(std::string_view where, const std::function<void(TStatement&)>& bind) {
    TStatement s(m_db, std::string("SELECT ") + kColumns + " FROM library_items WHERE " + std::string(where));
    bind(s);
    std::vector<TLibraryItem> out;
    while (s.step())
        out.push_back(itemFromRow(s));
    return out;
}

std::optional<TLibraryItem> TLibraryStore::find(std::int32_t room, std::int64_t id) {
    // Filtering on the room means an id belonging to another room is not found.
    return first(select("room = ?1 AND id = ?2", [&](TStatement& s) { s.bind(1, room).bind(2, id); }));
}

std::optional<TLibraryItem> TLibraryStore::findFile(std::int32_t room, std::string_view name) {
    // The literals 16, 50 and 51 in these queries are TItemKind values and must follow the enum.
    return first(
        select("room = ?1 AND kind = 16 AND name = ?2", [&](TStatement& s) { s.bind(1, room).bind(2, name); }));
}

std::optional<TLibraryItem> TLibraryStore::findPresentation(std::int32_t room, std::string_view key) {
    return first(
        select("room = ?1 AND kind = 50 AND comment = ?2", [&](TStatement& s) { s.bind(1, room).bind(2, key); }));
}

std::optional<TLibraryItem> TLibraryStore::findPage(std::int32_t room, std::string_view key, std::int32_t page) {
    // For pages the pages column holds the page number.
    return first(select("room = ?1 AND kind = 51 AND comment = ?2 AND pages = ?3",
                        [&](TStatement& s) { s.bind(1, room).bind(2, key).bind(3, page); }));
}

std::vector<TLibraryItem> TLibraryStore::items(std::int32_t room, TItemKind kind) {
    // Ids only grow, so ordering by id gives upload order.
    return select("room = ?1 AND kind = ?2 ORDER BY id",
                  [&](TStatement& s) { s.bind(1, room).bind(2, static_cast<std::int64_t>(kind)); });
}

// NOCASE folds ASCII case only; the id comes last so items equal in tag and name keep a fixed
// order.
std::vector<TLibraryItem> TLibraryStore::presentations(std::int32_t room, std::string_view tag) {
    // Sorted by tag so that a list shows each tag's presentations together.
    if (tag.empty())
        return select("room = ?1 AND kind = 50 ORDER BY tag COLLATE NOCASE, name COLLATE NOCASE, id",
                      [&](TStatement& s) { s.bind(1, room); });
    return select("room = ?1 AND kind = 50 AND tag = ?2 COLLATE NOCASE ORDER BY name COLLATE NOCASE, id",
                  [&](TStatement& s) { s.bind(1, room).bind(2, tag); });
}

std::vector<TLibraryItem> TLibraryStore::pages(std::int32_t room, std::string_view key) {
    // Ordered by page number.
    return select("room = ?1 AND kind = 51 AND comment = ?2 ORDER BY pages",
                  [&](TStatement& s) { s.bind(1, room).bind(2, key); });
}

std::int64_t TLibraryStore::roomBytes(std::int32_t room) {
    // SUM over no rows is NULL, so COALESCE turns an empty room into 0; items of every kind count.
    TStatement s(m_db, "SELECT COALESCE(SUM(size), 0) FROM library_items WHERE room = ?1");
    s.bind(1, room);
    return s.step() ? s.integer(0) : 0;
}

std::int32_t TLibraryStore::libraryRole(std::int32_t userId) {
    TStatement s(m_db, "SELECT role FROM library_roles WHERE user_id = ?1");
    s.bind(1, userId);
    // An account without a row has role 0.
    return s.step() ? static_cast<std::int32_t>(s.integer(0)) : 0;
}

void TLibraryStore::setLibraryRole(std::int32_t userId, std::int32_t role) {
    // An upsert: a user keeps one row, and a second call replaces the role.
    TStatement(m_db, "INSERT INTO library_roles (user_id, role) VALUES (?1, ?2) "
                     "ON CONFLICT (user_id) DO UPDATE SET role = excluded.role")
        .bind(1, userId)
        .bind(2, role)
        .run();
}

} // namespace roomd
