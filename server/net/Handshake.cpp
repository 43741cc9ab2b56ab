/*
 * Runs the unframed opening of a connection. It reads the peer's version record and answers with a
 * header and the server's own record. On a match it then reads a 4-byte marker and hands it to
 * onMarker; on a mismatch it closes after the answer.
 */
#include "server/net/Handshake.h"

#include "server/Log.h"
#include "server/Version.h"
#include "server/protocol/Status.h"
#include "wire/LoginRecords.h"
#include "wire/OleDate.h"

namespace roomd {

namespace {

// Builds the answer as one buffer: a header whose length covers exactly one version record, then
// that record. The writer is sized for both up front, and only the status tells acceptance (0)
// from a mismatch.
wire::Bytes versionReply(std::uint16_t status) {
    wire::VersionRecord own;
    own.setVersion(kProductVersion);
    own.setReleaseDate(kReleaseDate);
    wire::MessageHeader h;
    h.sentAt = wire::oleNow();
    h.length = static_cast<std::int32_t>(wire::VersionRecord::kSize);
    h.status = status;
    wire::ByteWriter w(wire::MessageHeader::kSize + wire::VersionRecord::kSize);
    h.write(w);
    own.write(w);
    return w.take();
}

} // namespace

void startHandshake(TConnection& connection, TMarkerHandler onMarker) {
    TConnection* c = &connection;
    c->readExact(wire::VersionRecord::kSize, [c, onMarker = std::move(onMarker)](std::span<const std::uint8_t> bytes) {
        wire::VersionRecord theirs;
        wire::ByteReader r(bytes);
        theirs.read(r);
        const auto id = static_cast<unsigned long long>(c->id());
        // A mismatch still gets the answer, so the peer learns why; closeAfterSending lets the
        // queued answer leave before the connection ends, and no marker is read.
        if (theirs.version() != kProductVersion) {
            logLine("conn %llu version '%s' refused", id, printable(theirs.version()).c_str());
            c->send(versionReply(kStatusVersionMismatch));
            c->closeAfterSending("version mismatch");
            return;
        }
        c->send(versionReply(0));
        // The second raw request is made only inside the first handler, keeping to readExact's one
        // request at a time; the marker is read big-endian.
        c->readExact(4, [c, onMarker](std::span<const std::uint8_t> marker) {
            wire::ByteReader m(marker);
            onMarker(*c, m.u32be());
        });
    });
}

} // namespace roomd
