#include "recording/RecordingKit.h"

#include "whiteboard/ObjectStream.h"
#include "wire/BoardRecords.h"
#include "wire/MessageCodes.h"
#include "wire/SessionRecords.h"
#include "wire/TextRecord.h"
#include "wire/VoiceRecords.h"

#include <QFile>

namespace recording_testing {

namespace {

constexpr double kStart = 45000.5; // an afternoon in 2023, as an OLE date

wire::Bytes streamOf(const whiteboard::TPaintObjectData& o) {
    wire::ByteWriter w;
    whiteboard::ObjectStream::write(w, o, false, 0);
    return w.take();
}

wire::Bytes newObject(std::int32_t userId, std::int32_t objectId, std::int32_t board, const wire::Bytes& stream) {
    wire::ObjectRecord record;
    record.setUserId(userId);
    record.setUpdateType(wire::ObjectRecord::New);
    record.setBoardIndex(board);
    record.setObjectId(objectId);
    record.setStreamBytes(static_cast<std::int32_t>(stream.size()));
    wire::ByteWriter w;
    wire::writeBoardObject(w, record, stream);
    return w.take();
}

} // namespace

double at(double seconds) {
    return kStart + seconds / 86400.0;
}

TRecordingBuilder& TRecordingBuilder::add(std::uint16_t command, double seconds, const wire::Bytes& payload,
                                          std::int32_t userId) {
    wire::MessageHeader h;
    h.command = command;
    h.userId = userId;
    h.room = 1001;
    h.sentAt = at(seconds);
    h.length = static_cast<std::int32_t>(payload.size());
    const wire::Bytes frame = wire::buildFrame(h, payload);
    m_body.insert(m_body.end(), frame.begin(), frame.end());
    ++m_records;
    return *this;
}

TRecordingBuilder& TRecordingBuilder::roomEntry(std::int32_t codecIndex, double seconds) {
    wire::RoomRecord room;
    room.setRoom(1001);
    room.setName("Recorded Room");
    room.setCodecIndex(codecIndex);
    wire::UserRecord robot;
    robot.setUserId(99);
    wire::ByteWriter w;
    w.zeros(wire::kRoomEntryPrefixSize);
    room.write(w);
    robot.write(w);
    return add(wire::code(wire::Msg::msgRoomEnter), seconds, w.take(), 99);
}

TRecordingBuilder& TRecordingBuilder::chat(const QString& text, double seconds, std::int32_t userId) {
    const auto record = wire::makeTextRecord(userId, 0, 1001, {text.toStdU16String()}, wire::TextRecord::Public);
    wire::ByteWriter w;
    record.write(w);
    return add(wire::code(wire::Msg::msgText), seconds, w.take(), userId);
}

TRecordingBuilder& TRecordingBuilder::voice(std::int32_t userId, double seconds, std::size_t bytes) {
    return add(wire::ForwardedVoiceCode, seconds, wire::Bytes(bytes, 0x55), userId);
}

wire::Bytes TRecordingBuilder::bytes() const {
    wire::RecordingHeader header;
    header.markAsOurs();
    header.setEndOffset(static_cast<std::int32_t>(wire::kRecordingHeaderSize + m_body.size()));
    header.setRecordCount(static_cast<std::uint32_t>(m_records));
    wire::Bytes out(header.raw().begin(), header.raw().end());
    out.insert(out.end(), m_body.begin(), m_body.end());
    return out;
}

QString TRecordingBuilder::writeTo(const QString& path) const {
    const wire::Bytes b = bytes();
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
    return path;
}

wire::Bytes participantList(const std::vector<std::pair<std::int32_t, std::string>>& users) {
    wire::ByteWriter w;
    w.i32(static_cast<std::int32_t>(users.size()));
    w.zeros(wire::ParticipantRecord::kSize - 4);
    for (const auto& [id, name] : users) {
        wire::ParticipantRecord p;
        p.setUserId(id);
        p.setDisplayName(name);
        p.write(w);
    }
    return w.take();
}

wire::Bytes strokeUpdate(std::int32_t userId, std::int32_t objectId, std::int32_t board,
                         const std::vector<std::pair<int, int>>& points) {
    whiteboard::TPaintObjectData o;
    o.ObjectId = objectId;
    o.UserId = userId;
    o.Kind = whiteboard::TPaintObjectKind::pkPencil;
    for (const auto& [x, y] : points)
        o.Points.emplace_back(x, y);
    o.Left = points.front().first;
    o.Top = points.front().second;
    o.Right = points.back().first;
    o.Bottom = points.back().second;
    return newObject(userId, objectId, board, streamOf(o));
}

wire::Bytes textUpdate(std::int32_t userId, std::int32_t objectId, std::int32_t board, const QString& text) {
    whiteboard::TPaintObjectData o;
    o.ObjectId = objectId;
    o.UserId = userId;
    o.Kind = whiteboard::TPaintObjectKind::pkText;
    o.Text = text;
    o.Right = 200;
    o.Bottom = 40;
    return newObject(userId, objectId, board, streamOf(o));
}

wire::Bytes boardList(std::int32_t index, const std::string& title) {
    wire::BoardStateHead head;
    head.index = index;
    head.title = title;
    head.width = 1024;
    head.height = 768;
    head.backColor = 0x00FFFFFF;
    wire::ByteWriter w;
    head.write(w);
    return w.take();
}

} // namespace recording_testing
