#pragma once
// The rooms' libraries: the stored items (TLibraryStore) and their bytes in the data folder, the quotas, and
// the uploads under way. A stored file is named by its item's id; an upload is written to a file of its own
// and becomes an item only once complete. Used on the io thread only.

#include "server/documents/LibraryStore.h"
#include "wire/DocumentRecords.h"

#include <cstdio>
#include <map>
#include <memory>

namespace roomd {

struct TLibraryLimits {
    std::int64_t maxFileBytes = 100ll * 1024 * 1024;
    std::int64_t maxRoomBytes = 1000ll * 1024 * 1024;
};

/// An upload being received: its reservation against the room's quota and the file it is written to. Ending
/// it without commit() (a broken connection) frees both.
class TPendingUpload {
public:
    ~TPendingUpload();
    TPendingUpload(const TPendingUpload&) = delete;
    TPendingUpload& operator=(const TPendingUpload&) = delete;

    /// False when the disk refused the bytes.
    bool write(std::span<const std::uint8_t> bytes);
    const TLibraryItem& item() const { return m_item; }

private:
    friend class TLibrary;
    TPendingUpload(class TLibrary& library, TLibraryItem item, std::filesystem::path file, std::FILE* out);

    class TLibrary& m_library;
    TLibraryItem m_item;
    std::filesystem::path m_file;
    std::FILE* m_out;
    bool m_committed = false;
};

class TLibrary {
public:
    /// Opens the store and the folder (made when missing); files of uploads a stopped server left are removed.
    TLibrary(const std::filesystem::path& database, std::filesystem::path folder, TLibraryLimits limits);
    ~TLibrary();

    TLibraryStore& store() { return m_store; }
    const TLibraryLimits& limits() const { return m_limits; }
    /// Where an item's bytes are.
    std::filesystem::path fileOf(std::int64_t id) const;

    /// What an upload of this record with that many bytes would be refused with: 0 when it may go ahead,
    /// 22 for a bad name or a file over a quota, 16 when an item of that name (a file), key (a presentation) or
    /// key and page (a page) is there already.
    std::uint16_t admit(std::int32_t room, TItemKind kind, const wire::ResourceRecord& record, std::int64_t bytes);
    /// Reserves the bytes and opens the upload's file; null when the file cannot be made.
    std::unique_ptr<TPendingUpload> begin(TLibraryItem item);
    /// The upload is complete: it becomes a stored item. Returns its id, or 0 when it could not be stored.
    std::int64_t commit(TPendingUpload& upload);

    /// Removes an item of the kind with its bytes; a presentation takes its pages with it. False when the room
    /// has no such item.
    bool remove(std::int32_t room, std::int64_t id, TItemKind kind);

    /// The record clients see for an item.
    static wire::ResourceRecord record(const TLibraryItem& item);
    /// Code 18's list and code 49's (one tag, or every presentation for an empty one).
    std::vector<wire::ResourceRecord> fileList(std::int32_t room);
    /// Code 24's list: the room's web links in the order they were bookmarked.
    std::vector<wire::ResourceRecord> webLinkList(std::int32_t room);
    std::vector<wire::ResourceRecord> presentationList(std::int32_t room, std::string_view tag);

private:
    friend class TPendingUpload;
    void release(std::int32_t room, std::int64_t bytes);

    TLibraryStore m_store;
    std::filesystem::path m_folder;
    TLibraryLimits m_limits;
    /// Bytes of the uploads under way, per room: they count against its quota until they end.
    std::map<std::int32_t, std::int64_t> m_reserved;
    std::uint64_t m_nextUpload = 1;
};

} // namespace roomd
