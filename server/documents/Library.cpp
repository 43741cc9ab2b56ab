/*
 * Keeps each room's library in the store and the data folder, and carries an upload from admission
 * to a stored item. A connection first asks admit() whether the record may be stored; begin() then
 * reserves the bytes against the room's quota and opens a ".part" file named by a counter, and the
 * returned TPendingUpload takes the bytes. commit() adds the store row and renames the file to the
 * row id. Destroying the upload, committed or not, returns its reservation through release(), and
 * an uncommitted one also deletes its file.
 */
#include "server/documents/Library.h"

#include "server/Log.h"
#include "server/config/ServerConfig.h"
#include "server/protocol/Status.h"
#include "wire/Text.h"

#include <cmath>

namespace roomd {

namespace {

// Upload files carry this suffix and stored files are bare ids, so the constructor can tell the
// leftovers of a stopped server from items.
constexpr const char* kUploadSuffix = ".part";

// A name as clients show it and save it: a plain file name in valid UTF-8 without control characters.
bool usableName(const std::string& name) {
    // A name that does not come back unchanged from the UTF-8 to UTF-16 and back round trip is
    // refused.
    if (!isPlainFileName(name) || wire::utf16ToUtf8(wire::utf8ToUtf16(name)) != name)
        return false;
    // Bytes are read unsigned, so every byte of a multi-byte character is 0x80 or above and
    // passes; only ASCII controls and DEL are refused.
    for (const unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// The extension as the name has it, dot included; none when it would not fit the record's field.
std::string extensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    // The length counts the dot: "report.docx" has its dot at 6 and size 11, so ".docx" is 5 bytes
    // and must be at most kExtBytes. A name starting with its only dot, such as ".profile", gets
    // no extension.
    if (dot == std::string::npos || dot == 0 || name.size() - dot > wire::ResourceRecord::kExtBytes)
        return {};
    return name.substr(dot);
}

} // namespace

TPendingUpload::TPendingUpload(TLibrary& library, TLibraryItem item, std::filesystem::path file, std::FILE* out)
    : m_library(library), m_item(std::move(item)), m_file(std::move(file)), m_out(out) {}

// After commit() m_out is already null, so the file is not closed twice, and m_committed keeps the
// renamed file; the reservation is released either way.
TPendingUpload::~TPendingUpload() {
    if (m_out)
        std::fclose(m_out);
    if (!m_committed) {
        std::error_code ignored;
        std::filesystem::remove(m_file, ignored);
    }
    m_library.release(m_item.room, m_item.size);
}

bool TPendingUpload::write(std::span<const std::uint8_t> bytes) {
    // Also false once commit() has closed the file, and on a short write.
    return m_out && std::fwrite(bytes.data(), 1, bytes.size(), m_out) == bytes.size();
}

TLibrary::TLibrary(const std::filesystem::path& database, std::filesystem::path folder, TLibraryLimits limits)
    : m_store(database), m_folder(std::move(folder)), m_limits(limits) {
    std::filesystem::create_directories(m_folder);
    // Any ".part" file here belongs to no upload, since uploads live only as long as this process.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        if (entry.path().extension() == kUploadSuffix)
            std::filesystem::remove(entry.path());
}

TLibrary::~TLibrary() = default;

std::filesystem::path TLibrary::fileOf(std::int64_t id) const {
    return m_folder / std::to_string(id);
}

// Checks run in order: name and size, then quota, then duplicates, so an existing name over the
// quota gets 22. The quota counts stored bytes plus reservations of uploads still arriving: with
// 1000 MiB allowed, 900 stored and 80 reserved, a 30 MiB upload reaches 1010 and is refused.
std::uint16_t TLibrary::admit(std::int32_t room, TItemKind kind, const wire::ResourceRecord& record,
                              std::int64_t bytes) {
    const std::string name = record.name();
    if (!usableName(name) || bytes < 0 || bytes > m_limits.maxFileBytes)
        return kStatusUploadFailed;
    const auto reserved = m_reserved.find(room);
    const std::int64_t used = m_store.roomBytes(room) + (reserved == m_reserved.end() ? 0 : reserved->second);
    if (used + bytes > m_limits.maxRoomBytes)
        return kStatusUploadFailed;
    // Presentations and pages are matched by the key in the record's comment; a page also by its
    // number in pages.
    const std::string key = record.comment();
    const bool exists = kind == TItemKind::File           ? m_store.findFile(room, name).has_value()
                        : kind == TItemKind::Presentation ? m_store.findPresentation(room, key).has_value()
                                                          : m_store.findPage(room, key, record.pages()).has_value();
    return exists ? kStatusFileExists : kStatusOk;
}

std::unique_ptr<TPendingUpload> TLibrary::begin(TLibraryItem item) {
    // The extension is taken from the name here, not from what the client sent.
    item.ext = extensionOf(item.name);
    if (!std::isfinite(item.uploaded))
        item.uploaded = 0;
    // The file's name comes from a counter, never from the client's name.
    const auto file = m_folder / ("upload-" + std::to_string(m_nextUpload++) + kUploadSuffix);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        logLine("library: cannot write %s", file.c_str());
        return nullptr;
    }
    // Reserving only after the file opened means a failed begin() leaves nothing to release.
    m_reserved[item.room] += item.size;
    return std::unique_ptr<TPendingUpload>(new TPendingUpload(*this, std::move(item), file, out));
}

std::int64_t TLibrary::commit(TPendingUpload& upload) {
    // Flushing and closing before the row is added keeps a row from pointing at bytes not yet on
    // disk; m_out is cleared whatever happens.
    const bool written = std::fflush(upload.m_out) == 0 && std::fclose(upload.m_out) == 0;
    upload.m_out = nullptr;
    if (!written)
        return 0;
    const std::int64_t id = m_store.add(upload.m_item);
    std::error_code ec;
    std::filesystem::rename(upload.m_file, fileOf(id), ec);
    // The row goes again and m_committed stays false, so the destructor deletes the ".part" file;
    // callers take 0 as failure.
    if (ec) {
        m_store.remove(id);
        return 0;
    }
    upload.m_committed = true;
    return id;
}

void TLibrary::release(std::int32_t room, std::int64_t bytes) {
    const auto it = m_reserved.find(room);
    // The entry is erased at zero or below, so the map holds only rooms with uploads under way.
    if (it != m_reserved.end() && (it->second -= bytes) <= 0)
        m_reserved.erase(it);
}

bool TLibrary::remove(std::int32_t room, std::int64_t id, TItemKind kind) {
    const auto item = m_store.find(room, id);
    // The kind must match, so one kind's command cannot remove another kind's item.
    if (!item || item->kind != kind)
        return false;
    std::vector<TLibraryItem> gone{*item};
    if (kind == TItemKind::Presentation) {
        // Pages are found by the presentation's key before anything is removed.
        const auto pages = m_store.pages(room, item->comment);
        gone.insert(gone.end(), pages.begin(), pages.end());
    }
    for (const auto& g : gone) {
        m_store.remove(g.id);
        std::error_code ignored;
        // A missing file is ignored; the row is removed regardless.
        std::filesystem::remove(fileOf(g.id), ignored);
    }
    return true;
}

wire::ResourceRecord TLibrary::record(const TLibraryItem& item) {
    wire::ResourceRecord r;
    // Id and size are narrowed to the 32 bits the record holds.
    r.setId(static_cast<std::int32_t>(item.id));
    r.setName(item.name);
    // A web link's address is its path too.
    if (item.kind == TItemKind::WebLink)
        r.setPath(item.name);
    r.setSize(static_cast<std::int32_t>(item.size));
    r.setExt(item.ext);
    r.setComment(item.comment);
    r.setOwner(item.owner);
    r.setUploaded(item.uploaded);
    r.setPages(item.pages);
    r.setRoomId(item.roomId);
    r.setTag(item.tag);
    return r;
}

std::vector<wire::ResourceRecord> TLibrary::fileList(std::int32_t room) {
    std::vector<wire::ResourceRecord> out;
    for (const auto& item : m_store.items(room, TItemKind::File))
        out.push_back(record(item));
    return out;
}

std::vector<wire::ResourceRecord> TLibrary::webLinkList(std::int32_t room) {
    std::vector<wire::ResourceRecord> out;
    for (const auto& item : m_store.items(room, TItemKind::WebLink))
        out.push_back(record(item));
    return out;
}

std::vector<wire::ResourceRecord> TLibrary::presentationList(std::int32_t room, std::string_view tag) {
    std::vector<wire::ResourceRecord> out;
    for (const auto& item : m_store.presentations(room, tag))
        out.push_back(record(item));
    return out;
}

} // namespace roomd
