#pragma once
// Recordings made in a test: a builder that writes an .al7 file record by record, with the recording's clock in
// seconds, and the payloads the cases use most.

#include "wire/RecordingFile.h"

#include <QString>

#include <vector>

namespace recording_testing {

/// An OLE date this many seconds after a fixed start.
double at(double seconds);

class TRecordingBuilder {
public:
    /// The record: its code, author and time (seconds on the recording's clock), and its payload.
    TRecordingBuilder& add(std::uint16_t command, double seconds, const wire::Bytes& payload = {},
                           std::int32_t userId = 7);
    /// A room entry (75): the 54-byte prefix, a room record with this codec index, a user record.
    TRecordingBuilder& roomEntry(std::int32_t codecIndex, double seconds = 0);
    /// A public chat line (130) by userId.
    TRecordingBuilder& chat(const QString& text, double seconds, std::int32_t userId = 7);
    /// A voice packet (27) of talker userId: one block of the room's codec.
    TRecordingBuilder& voice(std::int32_t userId, double seconds, std::size_t bytes = 65);

    /// The bytes of the file: the header (EndOffset and RecordCount filled in) and the records.
    wire::Bytes bytes() const;
    /// Writes bytes() to the path; returns the path.
    QString writeTo(const QString& path) const;
    std::size_t count() const { return m_records; }

private:
    wire::Bytes m_body;
    std::size_t m_records = 0;
};

/// A lesson as the benchmarks play it, a tenth of a second at a time: the teacher (7) talks throughout, strokes
/// with the pointer following them, chat lines by Ann (8) and Ben (9) every 15 s, a text object every minute and
/// a new board shown every 10 minutes.
struct TLessonPlan {
    int seconds = 3600;
    /// A voice packet of this many bytes of the room's codec (0: GSM, 65 bytes per 40 ms) every this many tenths.
    std::size_t voiceBytes = 325;
    int voiceEveryTenths = 1;
    /// A 60-point pencil stroke every this many tenths.
    int strokeEveryTenths = 20;
};
TRecordingBuilder lesson(const TLessonPlan& plan);

/// A participant-list payload (code 2) with these users.
wire::Bytes participantList(const std::vector<std::pair<std::int32_t, std::string>>& users);
/// A paint object message (158): a pencil stroke of the user through the points, as a new object.
wire::Bytes strokeUpdate(std::int32_t userId, std::int32_t objectId, std::int32_t board,
                         const std::vector<std::pair<int, int>>& points);
/// A text object (158) with its text.
wire::Bytes textUpdate(std::int32_t userId, std::int32_t objectId, std::int32_t board, const QString& text);
/// A board list (79) of one empty board with this index and title.
wire::Bytes boardList(std::int32_t index, const std::string& title);

} // namespace recording_testing
