/*
 * Builds recordings in the player's file format for the tests, without needing a server.
 * TRecordingBuilder appends each record to its body as a framed message for room 1001, stamped
 * with at(seconds), and counts it. bytes() then puts a header marked as ours in front, holding
 * EndOffset and the record count, and writeTo stores the result in a file. The free helpers build
 * payloads for those records: participant lists, board lists, pen strokes, text objects and
 * pointer moves. lesson() combines them into a long timeline set by a TLessonPlan, using a
 * fixed-seed generator, so the same plan always yields the same bytes.
 */
#include "recording/RecordingKit.h"

#include "whiteboard/ObjectStream.h"
#include "wire/BoardRecords.h"
#include "wire/MessageCodes.h"
#include "wire/SessionRecords.h"
#include "wire/TextRecord.h"
#include "wire/VoiceRecords.h"

#include <QFile>

#include <algorithm>
#include <random>

namespace recording_testing {

namespace {

constexpr double kStart = 45000.5; // an afternoon in 2023, as an OLE date

// Serializes a paint object with ObjectStream and returns the bytes written.
wire::Bytes streamOf(const whiteboard::TPaintObjectData& o) {
    wire::ByteWriter w;
    whiteboard::ObjectStream::write(w, o, false, 0);
    return w.take();
}

// Wraps an object stream in a New object record whose stream length field is the stream's size.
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

// Timestamps count in days: seconds / 86400 is added to kStart. So at(5) = 45000.5 + 5 / 86400 ≈
// 45000.500058, and at(-100) lies before any record made at zero or later.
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
    // The length field is set from the payload before framing, so the header and the payload stay
    // in step.
    const wire::Bytes frame = wire::buildFrame(h, payload);
    m_body.insert(m_body.end(), frame.begin(), frame.end());
    // This count becomes the header's record count in bytes().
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
    // A zero-filled prefix comes first, then the room record, then the robot user 99, who is also
    // used as the sender.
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
    // The voice payload is filled with 0x55 and sent under ForwardedVoiceCode.
    return add(wire::ForwardedVoiceCode, seconds, wire::Bytes(bytes, 0x55), userId);
}

wire::Bytes TRecordingBuilder::bytes() const {
    wire::RecordingHeader header;
    header.markAsOurs();
    // EndOffset is the header size plus the body size, so it points just past the last record.
    // With no records, it equals the header size.
    header.setEndOffset(static_cast<std::int32_t>(wire::kRecordingHeaderSize + m_body.size()));
    header.setRecordCount(static_cast<std::uint32_t>(m_records));
    wire::Bytes out(header.raw().begin(), header.raw().end());
    out.insert(out.end(), m_body.begin(), m_body.end());
    return out;
}

QString TRecordingBuilder::writeTo(const QString& path) const {
    const wire::Bytes b = bytes();
    QFile f(path);
    // Truncate replaces any earlier file at the path, so rewriting a smaller recording leaves no
    // old bytes behind.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
    return path;
}

wire::Bytes participantList(const std::vector<std::pair<std::int32_t, std::string>>& users) {
    wire::ByteWriter w;
    // The first slot holds the count padded with zeros to a full ParticipantRecord, so each entry
    // starts at a multiple of the record size.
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
    // The bounds come from the x and y extremes of the points. The points must not be empty,
    // because the minmax results are dereferenced.
    const auto [left, right] = std::minmax_element(points.begin(), points.end(),
                                                   [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto [top, bottom] = std::minmax_element(points.begin(), points.end(),
                                                   [](const auto& a, const auto& b) { return a.second < b.second; });
    o.Left = left->first;
    o.Top = top->second;
    o.Right = right->first;
    o.Bottom = bottom->second;
    return newObject(userId, objectId, board, streamOf(o));
}

wire::Bytes textUpdate(std::int32_t userId, std::int32_t objectId, std::int32_t board, const QString& text) {
    whiteboard::TPaintObjectData o;
    o.ObjectId = objectId;
    o.UserId = userId;
    o.Kind = whiteboard::TPaintObjectKind::pkText;
    o.Text = text;
    // Only Right and Bottom are set, to 200 and 40; Left and Top keep their defaults.
    o.Right = 200;
    o.Bottom = 40;
    return newObject(userId, objectId, board, streamOf(o));
}

namespace {

wire::Bytes pointer(int board, int x, int y) {
    // The payload is 17 bytes: board, x and y as i32, then a u8 1 and an i32 0.
    wire::ByteWriter w;
    w.i32(board);
    w.i32(x);
    w.i32(y);
    w.u8(1);
    w.i32(0);
    return w.take();
}

} // namespace

TRecordingBuilder lesson(const TLessonPlan& plan) {
    using wire::code;
    using wire::Msg;
    // The fixed seed 7 makes every run produce the same strokes.
    std::mt19937 rng(7);
    TRecordingBuilder b;
    // The lesson opens with a room entry using codec 0, three participants, and board 1 listed and
    // shown.
    b.roomEntry(0).add(code(Msg::msgParticipantList), 0, participantList({{7, "Teacher"}, {8, "Ann"}, {9, "Ben"}}));
    b.add(code(Msg::msgBoardList), 0, boardList(1, "Whiteboard"));
    b.add(code(Msg::ShowBoard), 0, wire::Bytes{1, 0, 0, 0});
    int board = 1, object = 0;
    // There is one step per tenth of a second, for plan.seconds * 10 steps in all.
    for (int tenth = 0; tenth < plan.seconds * 10; ++tenth) {
        const double t = tenth / 10.0;
        if (tenth % plan.voiceEveryTenths == 0)
            b.voice(7, t, plan.voiceBytes);
        // Every 6000 tenths (600 s), a new board is listed and shown at the last tenth of the
        // period: tenth 5999, at 599.9 s, adds board 2.
        if (tenth % 6000 == 5999) {
            ++board;
            b.add(code(Msg::msgBoardList), t, boardList(board, "Board " + std::to_string(board)));
            b.add(code(Msg::ShowBoard), t, wire::Bytes{std::uint8_t(board), 0, 0, 0});
        }
        if (tenth % plan.strokeEveryTenths == 0) {
            std::vector<std::pair<int, int>> points;
            // The random walk starts in x 40 to 939 and y 40 to 689. Each of its 60 points moves
            // by -4 to 4 on each axis.
            int x = int(rng() % 900) + 40, y = int(rng() % 650) + 40;
            for (int p = 0; p < 60; ++p)
                points.emplace_back(x += int(rng() % 9) - 4, y += int(rng() % 9) - 4);
            // The pointer at the walk's end point goes just before the stroke, both from user 7.
            // Object ids count up from 1 across strokes and text objects together.
            b.add(code(Msg::BoardPointer), t, pointer(board, x, y), 7);
            b.add(code(Msg::PaintObjectUpdate), t, strokeUpdate(7, ++object, board, points), 7);
        }
        // A chat line is added every 150 tenths, that is every 15 s.
        if (tenth % 150 == 0)
            b.chat(QStringLiteral("Line %1 of the lesson, about page %2").arg(tenth).arg(tenth % 97), t, 8 + tenth % 2);
        // A text object is added 30 s into each minute, at tenths 300, 900 and so on.
        if (tenth % 600 == 300)
            b.add(code(Msg::PaintObjectUpdate), t, textUpdate(7, ++object, board, QStringLiteral("Step %1").arg(tenth)),
                  7);
    }
    return b;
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
