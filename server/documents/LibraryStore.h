#pragma once
// The rooms' libraries in the database: one row per item (a library file, a presentation or one of its pages)
// and the library roles of accounts. The items' bytes live in the data folder under their row id, a name the
// server makes; what a client sent as a name or a path is only ever kept as text. Used on the io thread only.

#include "server/store/Statement.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace roomd {

/// What an item is; the values are the commands that store them.
enum class TItemKind : std::int32_t { File = 16, WebLink = 25, Presentation = 50, Page = 51 };

/// One stored item. Texts are UTF-8.
struct TLibraryItem {
    std::int64_t id = 0;
    std::int32_t room = 0;
    TItemKind kind = TItemKind::File;
    std::string name;
    std::string ext;
    std::int64_t size = 0;
    /// For presentations and pages: the presentation key that ties them together.
    std::string comment;
    std::string owner;
    double uploaded = 0;
    /// Presentations: page count; pages: page number.
    std::int32_t pages = 0;
    std::int32_t roomId = 0;
    std::string tag;
    std::int32_t uploaderId = 0;
};

class TLibraryStore {
public:
    /// Opens the database (a connection of its own) and creates the library's tables. Throws TStoreError.
    explicit TLibraryStore(const std::filesystem::path& database);
    ~TLibraryStore();
    TLibraryStore(const TLibraryStore&) = delete;
    TLibraryStore& operator=(const TLibraryStore&) = delete;

    /// Stores a new item and returns its id.
    std::int64_t add(const TLibraryItem& item);
    void remove(std::int64_t id);
    std::optional<TLibraryItem> find(std::int32_t room, std::int64_t id);
    /// A library file of the room by its name (names of files are unique within a room).
    std::optional<TLibraryItem> findFile(std::int32_t room, std::string_view name);
    /// The presentation of a room with that key.
    std::optional<TLibraryItem> findPresentation(std::int32_t room, std::string_view key);
    std::optional<TLibraryItem> findPage(std::int32_t room, std::string_view key, std::int32_t page);
    /// The room's items of a kind in upload order; presentations sorted by tag, then name, when listed.
    std::vector<TLibraryItem> items(std::int32_t room, TItemKind kind);
    /// Presentations whose tag equals the given one, ignoring ASCII case; every presentation for an empty tag.
    std::vector<TLibraryItem> presentations(std::int32_t room, std::string_view tag);
    /// The pages stored under a presentation key.
    std::vector<TLibraryItem> pages(std::int32_t room, std::string_view key);
    /// Bytes of every item of the room.
    std::int64_t roomBytes(std::int32_t room);

    /// The value an account has at 987 of its user record: 1000 or more gives library rights. 0 when none.
    std::int32_t libraryRole(std::int32_t userId);
    void setLibraryRole(std::int32_t userId, std::int32_t role);

private:
    std::vector<TLibraryItem> select(std::string_view where, const std::function<void(TStatement&)>& bind);

    sqlite3* m_db = nullptr;
};

} // namespace roomd
