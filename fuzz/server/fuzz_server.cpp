// Bytes from a peer through everything the server cuts and reads: the login-phase records, frames arriving in
// pieces of varying size, and every request payload reader (the library's and the transfer channel's too). Board
// messages are also applied to a room's boards, whose board list must then read back whole. The same bytes also go
// through the configuration parser. Each must read or refuse; nothing may crash.

#include "server/config/ServerConfig.h"
#include "server/documents/JpegSize.h"
#include "server/net/ReceiveBuffer.h"
#include "server/protocol/Requests.h"
#include "server/room/Boards.h"
#include "server/room/ChatHistory.h"
#include "server/room/ObjectImage.h"
#include "wire/DocumentRecords.h"
#include "wire/LoginRecords.h"
#include "wire/PollRecords.h"
#include "wire/SessionRecords.h"
#include "wire/VoiceRecords.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <typename Read>
void attempt(Read&& read) {
    try {
        read();
    } catch (const wire::WireError&) {
    }
}

// Small limits, so short inputs reach the refusals too.
roomd::TBoardLimits fuzzLimits() {
    roomd::TBoardLimits limits;
    limits.maxBoards = 4;
    limits.maxBoardBytes = 4096;
    limits.maxObjects = 16;
    limits.listBudgetBytes = 1024;
    return limits;
}

// The board messages a room applies, chosen by the payload's first byte.
void applyToBoards(roomd::TBoardSet& boards, std::span<const std::uint8_t> payload) {
    if (payload.empty())
        return;
    const auto body = payload.subspan(1);
    wire::ByteReader r(body);
    switch (payload[0] % 5) {
    case 0:
        boards.create(wire::NewBoardRecord::read(r), 7);
        break;
    case 1:
        boards.remove(roomd::readRecord<wire::RemoveBoardsRecord>(body));
        break;
    case 2: {
        const auto u = wire::PaintObjectUpdate::read(r);
        if (roomd::TBoard* b = boards.find(u.record.boardIndex())) {
            if (u.record.updateType() == wire::ObjectRecord::Deleted)
                b->remove(u.record.userId(), u.record.objectId());
            else
                boards.apply(*b, u.record, u.stream);
        }
        break;
    }
    case 3: {
        const auto rec = roomd::readRecord<wire::ReorderObjectRecord>(body);
        if (roomd::TBoard* b = boards.find(rec.boardIndex()))
            b->reorder(rec.userId(), rec.objectId(), rec.moveTo());
        break;
    }
    default:
        boards.show(roomd::readI32(body));
        break;
    }
}

// What the server sends late joiners must always read back.
void checkBoardList(const roomd::TBoardSet& boards) {
    const auto list = boards.list();
    wire::ByteReader r(list);
    try {
        while (!r.atEnd())
            wire::BoardState::read(r);
    } catch (const wire::WireError&) {
        std::abort();
    }
}

// The library's requests and the transfer channel's records; the size of a stored page picture.
void readDocumentPayload(std::span<const std::uint8_t> payload) {
    attempt([&] {
        wire::ByteReader r(payload);
        wire::ResourceRecord record;
        record.read(r);
        (void)record.name();
        (void)record.tag();
    });
    attempt([&] {
        wire::ByteReader r(payload);
        wire::ResourceRecord record;
        record.readShort(r);
    });
    attempt([&] {
        wire::ByteReader r(payload);
        wire::PresentationListRequest::read(r);
    });
    attempt([&] {
        wire::ByteReader r(payload);
        wire::SlideRequest::read(r);
    });
    attempt([&] {
        wire::ByteReader r(payload);
        wire::readDocumentList(r);
    });
    roomd::jpegSize(payload);
}

void readPayload(std::span<const std::uint8_t> payload, roomd::TBoardSet& boards, roomd::TChatHistory& history) {
    attempt([&] { roomd::readRoomEntry(payload); });
    attempt([&] { roomd::readTimeZoneBias(payload); });
    attempt([&] { roomd::readConnectionSpeed(payload); });
    attempt([&] { roomd::readChatLine(payload); });
    attempt([&] { roomd::readAwayState(payload); });
    attempt([&] { roomd::readKick(payload); });
    attempt([&] { roomd::readRoleChange(payload); });
    attempt([&] { (void)roomd::readRecord<wire::RequestRecord>(payload).text(); });
    attempt([&] { (void)roomd::readRecord<wire::PollRecord>(payload).question(); });
    attempt([&] {
        wire::ByteReader r(payload);
        wire::readPair<wire::PollAnswer>(r);
        wire::readPair<wire::RoomMove>(r);
        wire::FixedText::read(r, wire::kBreakoutNameCapacity);
    });
    attempt([&] {
        wire::ByteReader r(payload);
        wire::BoardState::read(r);
    });
    attempt([&] { applyToBoards(boards, payload); });
    readDocumentPayload(payload);
    roomd::keepPicture(payload, payload.subspan(payload.size() / 2));
    history.add("name", {}, payload);
    history.newest(static_cast<std::int32_t>(payload.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    roomd::TBoardSet boards(fuzzLimits());
    roomd::TChatHistory history(4096);
    roomd::TReceiveBuffer buf;
    // Small bounds make the refusals reachable with short inputs; some codes are skipped, some refused.
    const roomd::TFrameRules rules = [](std::uint16_t code) {
        return roomd::TFrameRule{static_cast<std::int32_t>(code % 7 == 0 ? 64 : 4096), code % 5 == 0, code % 3 == 0};
    };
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
        while ((cut = buf.peekFrame(frame, rules)) != roomd::TReceiveBuffer::TCut::NeedMore &&
               cut != roomd::TReceiveBuffer::TCut::Broken) {
            if (cut == roomd::TReceiveBuffer::TCut::Frame) {
                readPayload(frame.payload, boards, history);
                buf.consume(frame);
            }
        }
        if (cut == roomd::TReceiveBuffer::TCut::Broken)
            break;
    }
    readPayload(bytes, boards, history);
    checkBoardList(boards);
    if (size >= wire::VoiceJoinRecord::kSize) {
        wire::VoiceJoinRecord join;
        wire::ByteReader r(bytes);
        join.read(r);
        (void)join.password();
        (void)join.userName();
    }
    try {
        roomd::TServerConfig::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const roomd::TConfigError&) {
    }
    return 0;
}
