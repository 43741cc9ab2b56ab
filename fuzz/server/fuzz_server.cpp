// Bytes from a peer through everything the server cuts and reads: the login-phase records, frames arriving in
// pieces of varying size, and every request payload reader. The same bytes also go through the configuration
// parser. Each must read or refuse; nothing may crash.

#include "server/config/ServerConfig.h"
#include "server/net/ReceiveBuffer.h"
#include "server/protocol/Requests.h"
#include "wire/LoginRecords.h"

#include <cstdint>

namespace {

template <typename Read>
void attempt(Read&& read) {
    try {
        read();
    } catch (const wire::WireError&) {
    }
}

void readPayload(std::span<const std::uint8_t> payload) {
    attempt([&] { roomd::readRoomEntry(payload); });
    attempt([&] { roomd::readTimeZoneBias(payload); });
    attempt([&] { roomd::readConnectionSpeed(payload); });
    attempt([&] { roomd::readChatLine(payload); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // A small bound makes the out-of-bounds path reachable with short inputs.
    roomd::TReceiveBuffer buf(4096);
    bool handshakeDone = false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t piece = 1 + bytes[at] % 97;
        buf.append(bytes.subspan(at, std::min(piece, bytes.size() - at)));
        at += piece;
        if (!handshakeDone) {
            if (buf.size() < 32 + 4 + 106)
                continue;
            wire::VersionRecord version;
            wire::LoginRecord login;
            wire::ByteReader v(*buf.take(32));
            version.read(v);
            buf.take(4);
            wire::ByteReader l(*buf.take(106));
            login.read(l);
            (void)version.version();
            (void)login.userName();
            (void)login.password();
            handshakeDone = true;
        }
        roomd::TFrame frame;
        roomd::TReceiveBuffer::TCut cut;
        while ((cut = buf.nextFrame(frame)) == roomd::TReceiveBuffer::TCut::Frame)
            readPayload(frame.payload);
        if (cut == roomd::TReceiveBuffer::TCut::Broken)
            break;
    }
    readPayload(bytes);
    try {
        roomd::TServerConfig::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const roomd::TConfigError&) {
    }
    return 0;
}
