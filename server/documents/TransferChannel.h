#pragma once
// A transfer connection (marker 253): one request, one reply, then the connection ends. Uploads (16 a library
// file, 50 a presentation, 51 a page) send a header, a full resource record and the file; the reply is 17 or 52
// with a status. A download (19) sends a header and a short record naming a file of the room's library; the
// reply is 19 with the short record and the file, or a status alone.
//
// The header's user id and room must be those of a member logged in on a main connection from the same address;
// anything else is answered with status 3 and closed. Uploads need library rights. A refused upload is answered
// as soon as its record is read, and the rest of what the client sends is read and thrown away while the
// connection drains (so a client that writes the whole file before reading still reads the refusal).
// Used on the io thread only.

#include "server/documents/Library.h"
#include "server/net/Connection.h"

namespace roomd {

class TRoomServer;
class TMainChannel;

class TTransferChannel : public TChannel {
public:
    /// Bytes asked for at a time while a file arrives or leaves.
    static constexpr std::size_t kPieceBytes = 64 * 1024;
    /// A transfer that moves nothing for this long is ended.
    static constexpr std::chrono::seconds kStallTimeout{60};

    TTransferChannel(TRoomServer& server, TConnection& connection) : m_server(server), m_connection(connection) {}

    void start() override;
    /// The channel reads raw bytes only; it never asks for frames.
    TFrameRule frameRule(std::uint16_t) const override { return {0, true}; }
    void onFrame(const TFrame&) override {}
    void onClosed() override;

private:
    void onHeader(std::span<const std::uint8_t> bytes);
    /// The logged-in member the header names, reached from this connection's address; null when none.
    TMainChannel* sender() const;
    void onUploadRecord(std::span<const std::uint8_t> bytes);
    void receiveNext();
    void onPiece(std::span<const std::uint8_t> bytes);
    void onDownloadRecord(std::span<const std::uint8_t> bytes);
    /// The reply header (and what follows it), then the connection drains and closes.
    void answer(std::uint16_t command, std::uint16_t status, const std::string& why);
    std::uint16_t replyCommand() const;

    TRoomServer& m_server;
    TConnection& m_connection;
    wire::MessageHeader m_request;
    std::int32_t m_room = 0;
    std::unique_ptr<TPendingUpload> m_upload;
    std::int64_t m_remaining = 0;
};

} // namespace roomd
