#pragma once
// Records of polls, pings and breakout rooms, shared by the client and the room server. The poll record is also
// the whole content of an exam file and the shape of a stored favourite, so its layout must never change.

#include "wire/FixedRecord.h"
#include "wire/LoginRecords.h"

#include <optional>
#include <vector>

namespace wire {

/// A ping, a beep or a poll (code 63): 221 bytes.
struct PollRecord : FixedRecord<221> {
    enum Type : std::uint16_t { ConnectivityPing = 0, Beep = 1, Poll = 2 };
    static constexpr std::size_t kQuestionCapacity = 200;

    /// The sender's millisecond tick count when sent; 0 in files and favourites.
    std::int32_t id() const { return i32At(0); }
    std::int32_t fromId() const { return i32At(4); }
    /// 0 = everybody.
    std::int32_t toId() const { return i32At(8); }
    std::uint16_t pingType() const { return u16At(12); }
    bool mustReply() const { return u8At(14) == 1; }
    bool multipleAnswers() const { return u8At(15) != 0; }
    /// Bit 26 - i set: answer i (1..26) is offered.
    std::int32_t answerMask() const { return i32At(16); }
    /// UTF-8.
    std::string question() const { return textAt(20, kQuestionCapacity); }

    void setId(std::int32_t v) { setI32At(0, v); }
    void setFromId(std::int32_t v) { setI32At(4, v); }
    void setToId(std::int32_t v) { setI32At(8, v); }
    void setPingType(std::uint16_t v) { setU16At(12, v); }
    void setMustReply(bool v) { setU8At(14, v ? 1 : 0); }
    void setMultipleAnswers(bool v) { setU8At(15, v ? 1 : 0); }
    void setAnswerMask(std::int32_t v) { setI32At(16, v); }
    /// Cut to 200 bytes; the caller keeps whole characters.
    void setQuestion(std::string_view v) { setTextAt(20, kQuestionCapacity, v); }
};

/// Payloads of two i32 values (codes 66, 136 and 137) are aggregates of two i32 fields: read and written here.
template <typename T>
T readPair(ByteReader& r) {
    const std::int32_t first = r.i32();
    return T{first, r.i32()};
}
template <typename T>
void writePair(ByteWriter& w, const T& pair) {
    const auto& [first, second] = pair;
    w.i32(first);
    w.i32(second);
}
inline constexpr std::size_t kPairSize = 8;

/// A poll answer (code 66): the poller it goes to and the chosen answer 1..26.
struct PollAnswer {
    std::int32_t pollerId = 0;
    std::int32_t answer = 0;
};

/// The name of a breakout room to create (code 133): a length byte and up to 199 bytes, UTF-8.
inline constexpr std::size_t kBreakoutNameCapacity = 199;

/// A participant told to move into a room (code 137), as the moderator asks and as the participant gets it.
struct RoomMove {
    std::int32_t userId = 0;
    std::int32_t room = 0;
};

/// A participant went from one room to another (code 136); the header's userId is the participant.
struct RoomChange {
    std::int32_t roomLeft = 0;
    std::int32_t roomEntered = 0;
};

/// Room records until the payload ends (code 134); a short last record is dropped.
std::vector<RoomRecord> readRoomRecords(ByteReader& r);

/// The members of one room (code 135): the room number, then user records until the payload ends (a short last
/// record is dropped). WireError when not even the room number is there.
struct RoomMembers {
    std::int32_t room = 0;
    std::vector<UserRecord> members;

    static RoomMembers read(ByteReader& r);
    void write(ByteWriter& w) const;
};

} // namespace wire
