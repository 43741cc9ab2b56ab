/*
 * Runs one transfer connection as a chain of readExact callbacks. onHeader checks the request's
 * shape and sender; an upload then goes through onUploadRecord, which admits it, and receiveNext
 * and onPiece, which pull the file in pieces into a TPendingUpload, while a download goes through
 * onDownloadRecord, which streams a stored file back. Each path ends in answer() or in the
 * download stream finishing, and then the connection closes. m_upload owns the upload in progress,
 * and resetting it, on failure or in onClosed, drops its file and reservation.
 */
#include "server/documents/TransferChannel.h"

#include "server/Log.h"
#include "server/RoomServer.h"
#include "server/protocol/Status.h"
#include "server/room/Participant.h"
#include "server/session/MainChannel.h"
#include "wire/OleDate.h"

#include <fstream>

namespace roomd {

namespace {

bool isUpload(std::uint16_t command) {
    return command == wire::kUploadLibraryFileCode || command == wire::kUploadPresentationCode ||
           command == wire::kUploadPageCode;
}

// Any code other than the file and presentation ones maps to Page; it is only called for uploads.
TItemKind kindOf(std::uint16_t command) {
    return command == wire::kUploadLibraryFileCode    ? TItemKind::File
           : command == wire::kUploadPresentationCode ? TItemKind::Presentation
                                                      : TItemKind::Page;
}

} // namespace

void TTransferChannel::start() {
    m_connection.readExact(wire::MessageHeader::kSize,
                           [this](std::span<const std::uint8_t> bytes) { onHeader(bytes); });
}

TMainChannel* TTransferChannel::sender() const {
    // The address must match, so a transfer from elsewhere cannot claim a logged-in member's id;
    // the room number is narrowed to 16 bits before comparing.
    TMainChannel* user = m_server.findUser(m_request.userId);
    if (!user || !user->participant() || static_cast<std::int16_t>(user->roomNumber()) != m_request.room ||
        user->connection().address() != m_connection.address())
        return nullptr;
    return user;
}

std::uint16_t TTransferChannel::replyCommand() const {
    // Presentations and pages share one reply code; a library file upload gets its own.
    return m_request.command == wire::kUploadLibraryFileCode ? wire::kUploadDoneCode
           : m_request.command == wire::kDownloadCode        ? wire::kDownloadCode
                                                             : wire::kPresentationStoredCode;
}

void TTransferChannel::onHeader(std::span<const std::uint8_t> bytes) {
    m_request = wire::MessageHeader::parse(bytes);
    const std::int64_t length = m_request.length;
    const bool upload = isUpload(m_request.command);
    // An upload's length must hold the full record plus a file no larger than
    // kMaxTransferFileBytes: length kSize + 1000 means a 1000-byte file. A download's length lies
    // between the short and the full record. Lengths are widened to 64 bits so the subtraction
    // cannot wrap.
    const bool shapeOk = upload ? length >= std::int64_t(wire::ResourceRecord::kSize) &&
                                      length - std::int64_t(wire::ResourceRecord::kSize) <= wire::kMaxTransferFileBytes
                                : m_request.command == wire::kDownloadCode &&
                                      length >= std::int64_t(wire::ResourceRecord::kShortSize) &&
                                      length <= std::int64_t(wire::ResourceRecord::kSize);
    if (!shapeOk) {
        // A malformed request that is not an upload is answered with its own command.
        answer(upload ? replyCommand() : m_request.command, kStatusInvalidParameter, "malformed transfer request");
        return;
    }
    TMainChannel* user = sender();
    if (!user) {
        answer(replyCommand(), kStatusNoPermission, "transfer from no member of that room");
        return;
    }
    m_room = user->roomNumber();
    m_server.authenticated(m_connection);
    // Once the sender is known the header deadline is lifted; receiveNext sets its own stall
    // deadline per piece.
    m_connection.cancelDeadline();
    if (upload) {
        if (!user->hasLibraryRights()) {
            answer(replyCommand(), kStatusNotAllowed, "upload without library rights");
            return;
        }
        m_connection.readExact(wire::ResourceRecord::kSize,
                               [this](std::span<const std::uint8_t> b) { onUploadRecord(b); });
    } else {
        // Whatever length was announced is read, but only the short record is parsed.
        m_connection.readExact(std::size_t(length), [this](std::span<const std::uint8_t> b) { onDownloadRecord(b); });
    }
}

void TTransferChannel::onUploadRecord(std::span<const std::uint8_t> bytes) {
    wire::ResourceRecord record;
    wire::ByteReader r(bytes);
    record.read(r);
    const std::int64_t fileBytes = std::int64_t(m_request.length) - std::int64_t(wire::ResourceRecord::kSize);
    const TItemKind kind = kindOf(m_request.command);
    TLibrary& library = m_server.library();
    // The record's size must equal the bytes the header announces, else 22 before admit() is
    // asked.
    std::uint16_t status = record.size() == fileBytes ? library.admit(m_room, kind, record, fileBytes)
                                                      : std::uint16_t(kStatusUploadFailed);
    TMainChannel* user = sender();
    // The sender is looked up again, since the member may have left or changed rooms while the
    // record arrived; this only overrides an OK, so admit's refusal code wins.
    if (status == kStatusOk && !user)
        status = kStatusNoPermission;
    if (status != kStatusOk) {
        answer(replyCommand(), status, "upload refused");
        return;
    }
    TLibraryItem item;
    item.room = m_room;
    item.kind = kind;
    item.name = record.name();
    item.size = fileBytes;
    item.comment = record.comment();
    // The owner is who the server knows the sender to be, whatever the record says.
    item.owner = user->participant()->record().displayName();
    item.uploaded = record.uploaded();
    item.pages = record.pages();
    item.roomId = record.roomId();
    item.tag = record.tag();
    item.uploaderId = user->userId();
    m_upload = library.begin(std::move(item));
    if (!m_upload) {
        answer(replyCommand(), kStatusUploadFailed, "upload cannot be stored");
        return;
    }
    // m_remaining counts the bytes still owed; a zero-byte file is committed at once.
    m_remaining = fileBytes;
    receiveNext();
}

void TTransferChannel::receiveNext() {
    if (m_remaining == 0) {
        const std::int64_t id = m_server.library().commit(*m_upload);
        const bool stored = id != 0;
        if (stored)
            logLine("conn %llu stored library item %lld (%lld bytes) in room %d",
                    static_cast<unsigned long long>(m_connection.id()), static_cast<long long>(id),
                    static_cast<long long>(m_upload->item().size), m_room);
        // Resetting runs the upload's destructor, which releases the reservation and, when
        // commit() failed, deletes the file.
        m_upload.reset();
        answer(replyCommand(), stored ? kStatusOk : kStatusUploadFailed, "transfer done");
        return;
    }
    // Restarted before each piece, so the 60 seconds apply to each piece, not the whole transfer.
    m_connection.startDeadline(kStallTimeout, "upload stalled");
    // Pieces are at most 64 KiB: 150000 bytes arrive as 65536, 65536 and 18928.
    const auto n = std::size_t(std::min<std::int64_t>(m_remaining, kPieceBytes));
    m_connection.readExact(n, [this](std::span<const std::uint8_t> b) { onPiece(b); });
}

void TTransferChannel::onPiece(std::span<const std::uint8_t> bytes) {
    if (!m_upload->write(bytes)) {
        // Resetting first drops the file and the reservation before the refusal goes out.
        m_upload.reset();
        answer(replyCommand(), kStatusUploadFailed, "upload cannot be written");
        return;
    }
    m_remaining -= std::int64_t(bytes.size());
    receiveNext();
}

void TTransferChannel::onDownloadRecord(std::span<const std::uint8_t> bytes) {
    wire::ResourceRecord asked;
    wire::ByteReader r(bytes);
    asked.readShort(r);
    // Only library files (kind 16) of the sender's room can be downloaded, found by name.
    const auto item = m_server.library().store().findFile(m_room, asked.name());
    // Shared so the stream callback, which outlives this call, keeps the file open.
    auto in = std::make_shared<std::ifstream>();
    if (item)
        in->open(m_server.library().fileOf(item->id), std::ios::binary);
    if (!item || !*in) {
        answer(wire::kDownloadCode, kStatusFileMissing, "download of a file the room does not have");
        return;
    }
    // The record goes back with the requester's own path, as it came.
    wire::ResourceRecord reply = TLibrary::record(*item);
    reply.setPath(asked.path());
    wire::MessageHeader h;
    h.command = wire::kDownloadCode;
    h.userId = m_request.userId;
    h.room = m_request.room;
    h.sentAt = wire::oleNow();
    // The length announces the short record plus the whole file, narrowed to 32 bits.
    h.length = static_cast<std::int32_t>(wire::ResourceRecord::kShortSize + item->size);
    wire::ByteWriter w(wire::MessageHeader::kSize + wire::ResourceRecord::kShortSize);
    h.write(w);
    w.bytes(reply.shortBytes());
    m_connection.send(w.take());

    auto remaining = std::make_shared<std::int64_t>(item->size);
    auto executor = m_connection.executor();
    // Holding the connection keeps it alive for the closes posted from the callback.
    auto connection = m_connection.shared_from_this();
    // Each call returns the next piece, up to kPieceBytes, or an empty one when nothing is left;
    // closing is posted rather than done inside the callback.
    m_connection.sendStream([this, in, remaining, executor, connection]() -> wire::Bytes {
        if (*remaining <= 0)
            return {};
        wire::Bytes piece(std::size_t(std::min<std::int64_t>(*remaining, kPieceBytes)));
        if (!in->read(reinterpret_cast<char*>(piece.data()), std::streamsize(piece.size()))) {
            // The stored file is shorter than its record says: the reply cannot be completed.
            asio::post(executor, [connection] { connection->close("stored file cut short"); });
            return {};
        }
        *remaining -= std::int64_t(piece.size());
        m_connection.startDeadline(kStallTimeout, "download stalled");
        if (*remaining == 0)
            asio::post(executor, [connection] { connection->closeAfterSending("transfer done"); });
        return piece;
    });
    // An empty file has no piece to trigger the posted close, so it closes here.
    if (item->size == 0)
        m_connection.closeAfterSending("transfer done");
}

void TTransferChannel::answer(std::uint16_t command, std::uint16_t status, const std::string& why) {
    // The header goes alone, carrying only the status; refusals are logged, and every answer ends
    // the connection after sending.
    wire::MessageHeader h;
    h.command = command;
    h.userId = m_request.userId;
    h.room = m_request.room;
    h.sentAt = wire::oleNow();
    h.status = status;
    m_connection.send(h.bytes());
    if (status != kStatusOk)
        logLine("conn %llu transfer refused with %u: %s", static_cast<unsigned long long>(m_connection.id()), status,
                why.c_str());
    m_connection.closeAfterSending(why);
}

void TTransferChannel::onClosed() {
    // A broken upload leaves nothing behind: its file and its reservation go.
    m_upload.reset();
}

} // namespace roomd
