/*
 * Records a room into one file on the recording disk. The constructor opens the file with a header
 * naming the room, the recorder and the start time. start() then writes the state a participant
 * receives on entering, hear() appends each frame the room passes on while recording is not
 * paused, and the destructor finishes the file with the end time. writeMemberState() serves both
 * start() and togglePause(), so a resumed recording writes the room's current participants, boards
 * and switches again.
 */
#include "server/recording/SessionRecorder.h"

#include "wire/MessageCodes.h"
#include "wire/OleDate.h"
#include "wire/Text.h"

#include <chrono>

namespace roomd {

namespace {

using wire::code;
using wire::Msg;

// Seconds since the epoch of the system clock, as a double, for the header's start and end times;
// frames are stamped with oleNow() instead.
double utcNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The form the board and switch replies in writeMemberState() take: one 32-bit value, 4 bytes.
wire::Bytes i32Payload(std::int32_t value) {
    wire::ByteWriter w(4);
    w.i32(value);
    return w.take();
}

} // namespace

TSessionRecorder::TSessionRecorder(TRoom& room, const wire::RoomRecord& roomRecord, std::string name,
                                   TRecordingDisk& disk, const std::filesystem::path& file)
    : m_room(room), m_disk(disk), m_path(file), m_roomRecord(roomRecord) {
    // The record record() hands the room; the short name is the name converted to 8-bit, the
    // display name keeps it as given.
    m_record.setUserId(kRobotUserId);
    m_record.setShortName(wire::utf8ToCp1252(name));
    m_record.setDisplayName(name);
    m_record.setLoginTime(wire::oleNow());

    wire::RecordingHeader header;
    header.markAsOurs();
    header.setRoom(room.number());
    header.setRoomName(roomRecord.name());
    header.setRecorderName(name);
    header.setStartedUtc(utcNow());
    // m_file is the handle every later append and the destructor's finish() go through.
    m_file = m_disk.open(file, header);
}

TSessionRecorder::~TSessionRecorder() {
    m_disk.finish(m_file, utcNow());
}

void TSessionRecorder::start() {
    const std::string name = m_record.displayName();
    wire::UserRecord robot;
    robot.setUserId(kRobotUserId);
    robot.setRoom(m_room.number());
    robot.setShortName(name);
    robot.setFullName(name);
    robot.setUserName(name);
    robot.setLoginTime(m_record.loginTime());
    // Sized up front for the zeroed prefix, the room record and the robot's user record, which are
    // written in that order.
    wire::ByteWriter entry(wire::kRoomEntryPrefixSize + wire::RoomRecord::kSize + wire::UserRecord::kSize);
    entry.zeros(wire::kRoomEntryPrefixSize);
    m_roomRecord.write(entry);
    robot.write(entry);
    write(code(Msg::msgRoomEnter), entry.buffer());
    writeMemberState();
    // The int32 maximum as budget asks newest() for the whole history kept.
    write(code(Msg::msgChatHistory), m_room.chatHistory().newest(std::numeric_limits<std::int32_t>::max()));
}

wire::ParticipantStatusRecord TSessionRecorder::statusRecord() const {
    wire::ParticipantStatusRecord s;
    s.setUserId(kRobotUserId);
    return s;
}

void TSessionRecorder::hear(const TSharedBytes& frame) {
    // Frames heard while paused are dropped, not held; togglePause() makes up for what changed by
    // writing the member state again on resuming.
    if (!m_paused)
        m_disk.append(m_file, frame, wire::oleNow());
}

void TSessionRecorder::togglePause() {
    m_paused = !m_paused;
    if (!m_paused)
        writeMemberState();
}

void TSessionRecorder::writeMemberState() {
    write(code(Msg::msgParticipantList), m_room.participantList());
    write(code(Msg::msgStatusList), m_room.statusList());
    for (const auto& board : m_room.boards().boards()) {
        wire::ByteWriter w(board->stateBytes(false));
        board->writeState(w, false);
        write(code(Msg::msgBoardList), w.buffer());
    }
    const auto& settings = m_room.settings();
    write(code(Msg::BoardSync), i32Payload(m_room.boards().activeIndex()));
    write(code(Msg::msgViewQuery), i32Payload(settings.view));
    write(code(Msg::msgChatPermQuery), i32Payload(settings.chatMode));
    write(code(Msg::msgNotesSwitchQuery), i32Payload(settings.notesDisabled));
    // A running share: its StartShare as a joiner gets it, and a key frame asked for, since the frames to come
    // mean nothing without one.
    if (const TAppShare& share = m_room.appShare(); share.running()) {
        // Appended as built, under the sharer's id rather than the robot's, so playback sees the
        // share started by its sharer.
        m_disk.append(m_file,
                      m_room.frame(code(Msg::StartShare), share.sharer(), wire::oleNow(), 0, share.startPayload()),
                      wire::oleNow());
        askSharerForKeyFrame(m_room);
    }
}

// A reply to the robot: its own id, the room, status 0.
void TSessionRecorder::write(std::uint16_t command, std::span<const std::uint8_t> payload) {
    m_disk.append(m_file, m_room.frame(command, kRobotUserId, wire::oleNow(), 0, payload), wire::oleNow());
}

} // namespace roomd
