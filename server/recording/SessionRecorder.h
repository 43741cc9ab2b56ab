#pragma once
// TSessionRecorder: the robot that records a room. It is a member of the room without a connection: listed with
// the participants under the name code 96 gave, hearing every frame the room sends to all its members (never a
// private line or a reply to one member), and writing each into its .al7 file with sentAt set to the server's own
// clock at that moment, since the clients' clocks differ and playback is paced by it. The file opens with what a
// participant receives on entering the room, so a recording started in the middle of a session plays from the
// state the session was in. Used on the io thread only; the file is written on the recording disk's thread.

#include "server/recording/RecordingDisk.h"
#include "server/room/Room.h"

#include <limits>

namespace roomd {

class TSessionRecorder : public TRoomRecorder {
public:
    /// The robot's user id: one no account can have.
    static constexpr std::int32_t kRobotUserId = std::numeric_limits<std::int32_t>::max() - 1;

    /// Creates the file; throws std::runtime_error when it cannot.
    TSessionRecorder(TRoom& room, const wire::RoomRecord& roomRecord, std::string name, TRecordingDisk& disk,
                     const std::filesystem::path& file);
    /// Finishes the file: the end time goes into the header and it is closed.
    ~TSessionRecorder() override;

    const std::filesystem::path& file() const { return m_path; }
    /// Once the robot is a member: writes the room's entry state, room entry (75: 54 bytes, the room record, the
    /// robot's user record), what writeMemberState() writes and the whole chat history (162).
    void start();

    // TRoomRecorder
    const wire::ParticipantRecord& record() const override { return m_record; }
    wire::ParticipantStatusRecord statusRecord() const override;
    void hear(const TSharedBytes& frame) override;
    bool paused() const override { return m_paused; }
    /// Resuming writes the participants, boards and switches again, so that what changed meanwhile does not
    /// leave the playback in a wrong state.
    void togglePause() override;

private:
    /// What a member asks for on entering: the participants (2) and their states (115), every board whole (one
    /// 79 each, since a player cannot ask for a deferred board), the board shown (81), the main view (119), the
    /// chat permission (128) and the notes switch (139).
    void writeMemberState();
    void write(std::uint16_t command, std::span<const std::uint8_t> payload);

    TRoom& m_room;
    TRecordingDisk& m_disk;
    std::shared_ptr<TRecordingDisk::TFile> m_file;
    std::filesystem::path m_path;
    wire::RoomRecord m_roomRecord;
    wire::ParticipantRecord m_record;
    bool m_paused = false;
};

} // namespace roomd
