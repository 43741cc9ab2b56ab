#pragma once
// Accounts, rooms and room roles in the SQLite database of the data folder. One object per thread: the io thread
// reads, the store writer writes; the database runs in WAL mode, so reads never wait for a write.

#include "server/store/Statement.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace roomd {

struct TAccount {
    std::int32_t id = 0;
    std::string userName;
    /// argon2id hash string; never sent, never logged.
    std::string passwordHash;
    std::string shortName;
    std::string fullName;
    std::string email;
    std::string address;
    /// 1000 or more gives moderator rights in every room.
    std::int32_t accountRole = 0;
    /// 1000 or more gives library rights (kept by the library store, read at login).
    std::int32_t libraryRole = 0;
};

/// Access states a room can be in, as the room list shows them.
enum class TRoomAccess : std::int32_t { Disabled = 0, Open = 1, Unavailable = 2, Expired = 3 };

/// Room values an administrator sets from the command line.
enum class TRoomFlag { Private, Access, BreakoutAllowed, RecordingAllowed };

/// A room as stored: what the room list and the room record are made of.
struct TRoomInfo {
    std::int32_t number = 0;
    std::string name;
    bool isPrivate = false;
    TRoomAccess access = TRoomAccess::Open;
    std::int32_t timeOffsetMinutes = 0;
    bool recordingAllowed = false;
    std::uint8_t permissionFlag1099 = 0;
    std::uint8_t permissionFlag1354 = 0;
    bool showWelcome = false;
    std::string welcomeAddress;
    std::int32_t codecIndex = 0;
    std::int32_t talkerLimit = 2;
    /// 0 lets clients keep their own voice-connection settings.
    std::int32_t playbackBufferCount = 0;
    std::int32_t captureDivisor = 0;
    /// Moderators may split the room into breakout rooms (code 140).
    bool breakoutAllowed = false;
    /// The main room a breakout room belongs to; 0 for a room of its own.
    std::int32_t mainRoom = 0;
};

/// Breakout rooms are numbered below this, so a client never takes one for a main room (it remembers the last
/// room of this number or more that it entered as the room to return to).
inline constexpr std::int32_t kFirstMainRoomNumber = 1000;

class TStore {
public:
    /// Opens (creating when missing) the database and its tables. Throws TStoreError.
    explicit TStore(const std::filesystem::path& file);
    ~TStore();
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;

    std::optional<TAccount> findAccount(std::string_view userName);
    /// Adds an account (its id is assigned) and returns the id. Throws when the user name is taken.
    std::int32_t addAccount(const TAccount& account);
    /// Removes an account and its room roles; false when there is none of that name.
    bool removeAccount(std::string_view userName);
    /// The highest account id so far (0 when there is none).
    std::int32_t lastAccountId();
    /// Replaces an account's password hash (a right password under an older hash cost, or a new password).
    void setPasswordHash(std::int32_t userId, std::string_view hash);

    void addRoom(const TRoomInfo& room);
    std::optional<TRoomInfo> findRoom(std::int32_t number);
    /// Every room of its own (no breakout room) in number order.
    std::vector<TRoomInfo> rooms();
    /// Stores a breakout room under the lowest number from 1 that no room has (below kFirstMainRoomNumber) and
    /// returns it with that number; nothing when every number is taken.
    std::optional<TRoomInfo> addBreakoutRoom(TRoomInfo room);
    /// The breakout rooms of one main room in number order; every breakout room for main room 0.
    std::vector<TRoomInfo> breakoutRooms(std::int32_t mainRoom);
    /// Removes a breakout room; rooms of their own are never removed here.
    void removeBreakoutRoom(std::int32_t number);
    /// Removes a room of its own with its breakout rooms and the roles given there; false when there is none.
    bool removeRoom(std::int32_t number);
    /// Sets one of the room's yes/no or access values; false when there is no such room.
    bool setRoomFlag(std::int32_t number, TRoomFlag flag, std::int32_t value);
    /// A moderator's audio settings, so later room entries carry them.
    void setRoomAudio(std::int32_t number, std::int32_t codecIndex, std::int32_t talkerLimit);
    /// Runs the writes of f as one transaction; rolled back when f throws.
    void inTransaction(const std::function<void()>& f);

    /// The argon2id hash of the room's recorder password; empty when the room has none.
    std::string recorderPasswordHash(std::int32_t room);
    void setRecorderPasswordHash(std::int32_t room, const std::string& hash);

    /// A room's public chat lines as its history keeps them, oldest first.
    std::vector<std::vector<std::uint8_t>> chatLines(std::int32_t room);
    /// Appends lines to a room's stored history (after emptying it, when clearFirst), then drops the oldest
    /// until the rest fit in maxBytes, as the history in memory does.
    void appendChatLines(std::int32_t room, bool clearFirst, const std::vector<std::vector<std::uint8_t>>& lines,
                         std::size_t maxBytes);

    /// The user's role value in a room, when one was given.
    std::optional<std::int32_t> roomRole(std::int32_t userId, std::int32_t room);
    void setRoomRole(std::int32_t userId, std::int32_t room, std::int32_t role);

private:
    void createSchema();
    void addMissingColumn(const char* column, const char* definition);

    sqlite3* m_db = nullptr;
};

} // namespace roomd
