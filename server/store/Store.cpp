/*
 * Keeps accounts, rooms, room roles, recorder password hashes and chat history in one SQLite
 * database, and runs every statement through TStatement with bound values. The constructor opens
 * the file and creates or extends the tables. Each query and update method then runs its own
 * statements, and inTransaction groups several writes so they commit together or not at all. Every
 * room row passes through the same column list, so roomFromRow reads it by position. Breakout
 * rooms are ordinary rows with a nonzero main_room, numbered from 1 up to below
 * kFirstMainRoomNumber.
 */
#include "server/store/Store.h"

#include <sqlite3.h>

namespace roomd {

namespace {

// Every statement uses IF NOT EXISTS, so running the schema on an existing database changes
// nothing. Columns added later are handled by addMissingColumn instead.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY,
    user_name TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    short_name TEXT NOT NULL DEFAULT '',
    full_name TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '',
    account_role INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS rooms (
    number INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    is_private INTEGER NOT NULL DEFAULT 0,
    access_state INTEGER NOT NULL DEFAULT 1 CHECK (access_state BETWEEN 0 AND 3),
    time_offset_minutes INTEGER NOT NULL DEFAULT 0,
    recording_allowed INTEGER NOT NULL DEFAULT 0,
    permission_flag_1099 INTEGER NOT NULL DEFAULT 0,
    permission_flag_1354 INTEGER NOT NULL DEFAULT 0,
    show_welcome INTEGER NOT NULL DEFAULT 0,
    welcome_address TEXT NOT NULL DEFAULT '',
    codec_index INTEGER NOT NULL DEFAULT 0,
    talker_limit INTEGER NOT NULL DEFAULT 2,
    playback_buffer_count INTEGER NOT NULL DEFAULT 0,
    capture_divisor INTEGER NOT NULL DEFAULT 0,
    breakout_allowed INTEGER NOT NULL DEFAULT 0,
    main_room INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS room_recorders (
    room INTEGER PRIMARY KEY REFERENCES rooms(number),
    password_hash TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS room_roles (
    user_id INTEGER NOT NULL REFERENCES users(id),
    room INTEGER NOT NULL REFERENCES rooms(number),
    role INTEGER NOT NULL,
    PRIMARY KEY (user_id, room)
);
CREATE TABLE IF NOT EXISTS chat_lines (
    id INTEGER PRIMARY KEY,
    room INTEGER NOT NULL,
    entry BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS chat_lines_by_room ON chat_lines (room, id);
)";

// One list serves both the insert and the selects, so the parameter numbers in addRoom and the
// positions in roomFromRow both follow this order.
constexpr const char* kRoomColumns =
    "number, name, is_private, access_state, time_offset_minutes, recording_allowed, permission_flag_1099, "
    "permission_flag_1354, show_welcome, welcome_address, codec_index, talker_limit, playback_buffer_count, "
    "capture_divisor, breakout_allowed, main_room";

// Column positions are those of kRoomColumns. The access value is cast to TRoomAccess as stored,
// and the table's check keeps it between 0 and 3.
TRoomInfo roomFromRow(const TStatement& s) {
    TRoomInfo r;
    r.number = static_cast<std::int32_t>(s.integer(0));
    r.name = s.text(1);
    r.isPrivate = s.integer(2) != 0;
    r.access = static_cast<TRoomAccess>(s.integer(3));
    r.timeOffsetMinutes = static_cast<std::int32_t>(s.integer(4));
    r.recordingAllowed = s.integer(5) != 0;
    r.permissionFlag1099 = static_cast<std::uint8_t>(s.integer(6));
    r.permissionFlag1354 = static_cast<std::uint8_t>(s.integer(7));
    r.showWelcome = s.integer(8) != 0;
    r.welcomeAddress = s.text(9);
    r.codecIndex = static_cast<std::int32_t>(s.integer(10));
    r.talkerLimit = static_cast<std::int32_t>(s.integer(11));
    r.playbackBufferCount = static_cast<std::int32_t>(s.integer(12));
    r.captureDivisor = static_cast<std::int32_t>(s.integer(13));
    r.breakoutAllowed = s.integer(14) != 0;
    r.mainRoom = static_cast<std::int32_t>(s.integer(15));
    return r;
}

} // namespace

TStore::TStore(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails, so the message comes from that
        // handle and it is then closed. The handle is null only when memory ran out.
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw TStoreError("cannot open " + file.string() + ": " + why);
    }
    // A statement that finds the database locked retries for up to 2000 ms before failing with a
    // busy error.
    sqlite3_busy_timeout(m_db, 2000);
    // Readers on the io thread then never wait for the store writer's transactions.
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    createSchema();
}

TStore::~TStore() {
    sqlite3_close(m_db);
}

void TStore::createSchema() {
    char* error = nullptr;
    // The schema is a constant; nothing from outside goes into it.
    if (sqlite3_exec(m_db, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw TStoreError("cannot create tables: " + why);
    }
    // Folders made before breakout rooms existed get their columns.
    addMissingColumn("breakout_allowed", "INTEGER NOT NULL DEFAULT 0");
    addMissingColumn("main_room", "INTEGER NOT NULL DEFAULT 0");
}

void TStore::addMissingColumn(const char* column, const char* definition) {
    TStatement info(m_db, "SELECT 1 FROM pragma_table_info('rooms') WHERE name = ?1");
    info.bind(1, column);
    if (!info.step())
        TStatement(m_db, std::string("ALTER TABLE rooms ADD COLUMN ") + column + " " + definition).run();
}

std::optional<TAccount> TStore::findAccount(std::string_view userName) {
    TStatement s(m_db, "SELECT id, user_name, password_hash, short_name, full_name, email, address, account_role "
                       "FROM users WHERE user_name = ?1");
    s.bind(1, userName);
    if (!s.step())
        return std::nullopt;
    // libraryRole is not a column of users and stays 0 here.
    return TAccount{
        static_cast<std::int32_t>(s.integer(0)), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
        static_cast<std::int32_t>(s.integer(7))};
}

std::int32_t TStore::addAccount(const TAccount& a) {
    TStatement s(m_db, "INSERT INTO users (user_name, password_hash, short_name, full_name, email, address, "
                       "account_role) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    s.bind(1, a.userName).bind(2, a.passwordHash).bind(3, a.shortName).bind(4, a.fullName).bind(5, a.email);
    // user_name is UNIQUE, so a taken name makes run() throw TStoreError before the id is read.
    // Otherwise the id comes from the row just inserted on this connection.
    s.bind(6, a.address).bind(7, a.accountRole).run();
    return static_cast<std::int32_t>(sqlite3_last_insert_rowid(m_db));
}

void TStore::addRoom(const TRoomInfo& r) {
    TStatement s(m_db, std::string("INSERT INTO rooms (") + kRoomColumns +
                           ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
    // The bool fields bind as the integers 0 or 1, which matches the yes/no columns that are read
    // back with != 0.
    s.bind(1, r.number).bind(2, r.name).bind(3, r.isPrivate).bind(4, static_cast<std::int64_t>(r.access));
    s.bind(5, r.timeOffsetMinutes).bind(6, r.recordingAllowed).bind(7, r.permissionFlag1099);
    s.bind(8, r.permissionFlag1354).bind(9, r.showWelcome).bind(10, r.welcomeAddress).bind(11, r.codecIndex);
    s.bind(12, r.talkerLimit).bind(13, r.playbackBufferCount).bind(14, r.captureDivisor);
    s.bind(15, r.breakoutAllowed).bind(16, r.mainRoom).run();
}

std::optional<TRoomInfo> TStore::findRoom(std::int32_t number) {
    TStatement s(m_db, std::string("SELECT ") + kRoomColumns + " FROM rooms WHERE number = ?1");
    s.bind(1, number);
    if (!s.step())
        return std::nullopt;
    return roomFromRow(s);
}

std::vector<TRoomInfo> TStore::rooms() {
    TStatement s(m_db, std::string("SELECT ") + kRoomColumns + " FROM rooms WHERE main_room = 0 ORDER BY number");
    std::vector<TRoomInfo> out;
    while (s.step())
        out.push_back(roomFromRow(s));
    return out;
}

std::optional<TRoomInfo> TStore::addBreakoutRoom(TRoomInfo room) {
    // One immediate transaction: the store writer's connection may commit at any time, and a read snapshot it
    // made stale could not be upgraded to the insert (SQLite refuses that at once, without waiting).
    std::int64_t number = 0;
    inTransaction([&] {
        {
            // The first number after a run of taken numbers from 1, or 1 itself when it is free.
            TStatement s(m_db,
                         "SELECT COALESCE(MIN(n), 0) FROM (SELECT 1 AS n WHERE NOT EXISTS (SELECT 1 FROM rooms WHERE "
                         "number = 1) UNION ALL SELECT number + 1 FROM rooms r WHERE number >= 1 AND number + 1 < ?1 "
                         "AND NOT EXISTS (SELECT 1 FROM rooms WHERE number = r.number + 1))");
            // Example: with rooms 1, 2, 4 and 1000, the candidates are 3 and 5 (1001 is not below
            // 1000), so 3 is chosen. With 1 to 999 all taken there is no candidate, MIN gives
            // NULL, COALESCE turns it into 0, and nothing is added.
            s.bind(1, kFirstMainRoomNumber);
            if (s.step())
                number = s.integer(0);
        }
        // 0 means every number below kFirstMainRoomNumber is taken; the transaction then commits
        // without writing anything.
        if (number != 0) {
            room.number = static_cast<std::int32_t>(number);
            addRoom(room);
        }
    });
    if (number == 0)
        return std::nullopt;
    return room;
}

std::vector<TRoomInfo> TStore::breakoutRooms(std::int32_t mainRoom) {
    TStatement s(m_db, std::string("SELECT ") + kRoomColumns +
                           " FROM rooms WHERE main_room != 0 AND (?1 = 0 OR main_room = ?1) ORDER BY number");
    s.bind(1, mainRoom);
    std::vector<TRoomInfo> out;
    while (s.step())
        out.push_back(roomFromRow(s));
    return out;
}

void TStore::removeBreakoutRoom(std::int32_t number) {
    // The main_room condition means a call with the number of a room of its own deletes nothing.
    TStatement(m_db, "DELETE FROM rooms WHERE number = ?1 AND main_room != 0").bind(1, number).run();
}

bool TStore::removeAccount(std::string_view userName) {
    // The account is looked up first, both to get its id and to report a missing name.
    const auto account = findAccount(userName);
    if (!account)
        return false;
    inTransaction([&] {
        // Roles are deleted first, so no room_roles row is left pointing at the removed user.
        TStatement(m_db, "DELETE FROM room_roles WHERE user_id = ?1").bind(1, account->id).run();
        TStatement(m_db, "DELETE FROM users WHERE id = ?1").bind(1, account->id).run();
    });
    return true;
}

std::int32_t TStore::lastAccountId() {
    TStatement s(m_db, "SELECT COALESCE(MAX(id), 0) FROM users");
    return s.step() ? static_cast<std::int32_t>(s.integer(0)) : 0;
}

bool TStore::removeRoom(std::int32_t number) {
    const auto room = findRoom(number);
    // A breakout room (mainRoom not 0) is refused just like a missing one; breakout rooms are
    // removed through removeBreakoutRoom.
    if (!room || room->mainRoom != 0)
        return false;
    inTransaction([&] {
        // Roles are deleted before rooms because the first statement finds the breakout rooms
        // through their rows in rooms, which the second statement deletes.
        const char* statements[] = {
            "DELETE FROM room_roles WHERE room = ?1 OR room IN (SELECT number FROM rooms WHERE main_room = ?1)",
            "DELETE FROM rooms WHERE number = ?1 OR main_room = ?1"};
        for (const char* sql : statements)
            TStatement(m_db, sql).bind(1, number).run();
    });
    return true;
}

bool TStore::setRoomFlag(std::int32_t number, TRoomFlag flag, std::int32_t value) {
    // An UPDATE of a missing row succeeds silently, so the room's existence is checked first in
    // order to return false.
    if (!findRoom(number))
        return false;
    // Column names come from this table only, never from the caller.
    const char* sql = "";
    switch (flag) {
    case TRoomFlag::Private:
        sql = "UPDATE rooms SET is_private = ?2 WHERE number = ?1";
        break;
    case TRoomFlag::Access:
        sql = "UPDATE rooms SET access_state = ?2 WHERE number = ?1";
        break;
    case TRoomFlag::BreakoutAllowed:
        sql = "UPDATE rooms SET breakout_allowed = ?2 WHERE number = ?1";
        break;
    case TRoomFlag::RecordingAllowed:
        sql = "UPDATE rooms SET recording_allowed = ?2 WHERE number = ?1";
        break;
    }
    // For Access, a value outside 0 to 3 breaks the table's check, and run() throws TStoreError.
    TStatement(m_db, sql).bind(1, number).bind(2, value).run();
    return true;
}

void TStore::setPasswordHash(std::int32_t userId, std::string_view hash) {
    TStatement s(m_db, "UPDATE users SET password_hash = ?2 WHERE id = ?1");
    s.bind(1, userId).bind(2, hash).run();
}

void TStore::setRoomAudio(std::int32_t number, std::int32_t codecIndex, std::int32_t talkerLimit) {
    TStatement s(m_db, "UPDATE rooms SET codec_index = ?2, talker_limit = ?3 WHERE number = ?1");
    s.bind(1, number).bind(2, codecIndex).bind(3, talkerLimit).run();
}

void TStore::inTransaction(const std::function<void()>& f) {
    // IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so no other
    // connection can commit in between. f must not start a transaction of its own, because SQLite
    // refuses a BEGIN inside one.
    TStatement(m_db, "BEGIN IMMEDIATE").run();
    try {
        f();
    } catch (...) {
        // The rollback's own result is ignored, so the exception that gets rethrown is the
        // original one.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    TStatement(m_db, "COMMIT").run();
}

std::string TStore::recorderPasswordHash(std::int32_t room) {
    TStatement s(m_db, "SELECT password_hash FROM room_recorders WHERE room = ?1");
    s.bind(1, room);
    return s.step() ? s.text(0) : std::string();
}

void TStore::setRecorderPasswordHash(std::int32_t room, const std::string& hash) {
    // The upsert keeps one row per room, so a second call replaces the hash.
    TStatement s(m_db, "INSERT INTO room_recorders (room, password_hash) VALUES (?1, ?2) "
                       "ON CONFLICT (room) DO UPDATE SET password_hash = excluded.password_hash");
    s.bind(1, room).bind(2, hash).run();
}

std::vector<std::vector<std::uint8_t>> TStore::chatLines(std::int32_t room) {
    TStatement s(m_db, "SELECT entry FROM chat_lines WHERE room = ?1 ORDER BY id");
    s.bind(1, room);
    std::vector<std::vector<std::uint8_t>> out;
    while (s.step())
        out.push_back(s.blob(0));
    return out;
}

void TStore::appendChatLines(std::int32_t room, bool clearFirst, const std::vector<std::vector<std::uint8_t>>& lines,
                             std::size_t maxBytes) {
    // Clearing runs before the inserts, so the new lines survive it.
    if (clearFirst)
        TStatement(m_db, "DELETE FROM chat_lines WHERE room = ?1").bind(1, room).run();
    TStatement insert(m_db, "INSERT INTO chat_lines (room, entry) VALUES (?1, ?2)");
    for (const auto& line : lines) {
        insert.bind(1, room).bindBlob(2, line).run();
        // reset() readies the statement for the next line; both parameters are bound again on each
        // pass.
        insert.reset();
    }
    // Every line that, with the lines after it, no longer fits.
    TStatement trim(m_db, "DELETE FROM chat_lines WHERE id IN (SELECT id FROM (SELECT id, SUM(LENGTH(entry)) OVER "
                          "(ORDER BY id DESC) AS newer FROM chat_lines WHERE room = ?1) WHERE newer > ?2)");
    // Example with maxBytes 100 and stored lines of 40, 30 and 50 bytes, oldest first: summing
    // from the newest gives 50, 80 and 120, so only the oldest line goes. LENGTH of a blob counts
    // bytes.
    trim.bind(1, room).bind(2, static_cast<std::int64_t>(maxBytes)).run();
}

std::optional<std::int32_t> TStore::roomRole(std::int32_t userId, std::int32_t room) {
    TStatement s(m_db, "SELECT role FROM room_roles WHERE user_id = ?1 AND room = ?2");
    s.bind(1, userId).bind(2, room);
    if (!s.step())
        return std::nullopt;
    return static_cast<std::int32_t>(s.integer(0));
}

void TStore::setRoomRole(std::int32_t userId, std::int32_t room, std::int32_t role) {
    TStatement s(m_db, "INSERT INTO room_roles (user_id, room, role) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (user_id, room) DO UPDATE SET role = excluded.role");
    // A second role for the same user and room replaces the first.
    s.bind(1, userId).bind(2, room).bind(3, role).run();
}

} // namespace roomd
