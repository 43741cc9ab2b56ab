#pragma once
// The live state of one virtual room: its participants in arrival order, the room-wide settings moderators
// change, the chat history, the whiteboards, and the relay helper through which every message reaches the
// room. The room announces joins, leaves and microphone changes itself, so no caller can forget them.
// Used on the io thread only. An empty room keeps its boards and chat until the server frees it after standing
// empty for a configured time.

#include "server/appshare/AppShare.h"
#include "server/net/Connection.h"
#include "server/room/Boards.h"
#include "server/room/ChatHistory.h"
#include "server/room/Participant.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace roomd {

class TMainChannel;

/// Who a frame goes to.
enum class TAudience {
    Everyone,     ///< every member, the sender included
    AllButSender, ///< every member except the sender
    OneUser,      ///< the one member with the given user id (nobody when absent)
};

/// How a frame is queued to each receiver.
enum class TDelivery {
    MustArrive,  ///< queued in full; counts towards the receiver's bound
    Superseding, ///< a state: replaces the same sender's frame of the same code still waiting for a receiver
};

/// Chat permission modes (codes 128, 129).
enum TChatMode : std::int32_t { kChatAll = 0, kChatPublicOnly = 1, kChatAllUnchecked = 2, kChatDisabled = 3 };

/// Room-wide values moderators set; the audio pair starts from the stored room.
struct TRoomSettings {
    std::int32_t talkerLimit = 2;
    std::int32_t codecIndex = 0;
    /// The main view everybody shows (code 118): 0 boards, 1 browser, 2 desktop sharing.
    std::int32_t view = 0;
    std::int32_t chatMode = kChatAll;
    /// 1 = session notes disabled (code 138).
    std::int32_t notesDisabled = 0;
    /// The page the tour leader last pushed (code 32), UTF-8; empty when the shared browser is closed (65).
    std::string browserPage;
    /// The stored room's flag at byte 1099: moderators may share their screen.
    bool sharingAllowed = false;
    /// The room record's webcam flag: moderators may broadcast video.
    bool webcamAllowed = false;
};

/// The answer to a microphone request.
enum class TMicGrant { Granted, NotAllowed, NoneFree };

/// The session recorder of a room, while one runs: a member without a connection. It hears every frame that goes
/// to the whole room (never one addressed to a single member) and is listed with the participants.
class TRoomRecorder {
public:
    virtual ~TRoomRecorder() = default;
    virtual const wire::ParticipantRecord& record() const = 0;
    virtual wire::ParticipantStatusRecord statusRecord() const = 0;
    /// A frame as it went to the room (voice included, as code 27).
    virtual void hear(const TSharedBytes& frame) = 0;
    /// Code 98: a paused recorder hears nothing until it is resumed.
    virtual bool paused() const = 0;
    virtual void togglePause() = 0;
};

class TRoom {
public:
    TRoom(std::int32_t number, const TRoomSettings& settings, const TBoardLimits& boardLimits);

    std::int32_t number() const { return m_number; }
    /// The room breakout rooms are made from and return to: this room's own number unless it is a breakout room.
    std::int32_t mainRoom() const { return m_mainRoom; }
    bool isBreakoutRoom() const { return m_mainRoom != m_number; }
    void setMainRoom(std::int32_t number) { m_mainRoom = number; }
    TRoomSettings& settings() { return m_settings; }
    const TRoomSettings& settings() const { return m_settings; }
    TChatHistory& chatHistory() { return m_chatHistory; }
    TBoardSet& boards() { return m_boards; }
    TAppShare& appShare() { return m_appShare; }

    /// Makes the client a participant and announces it to the others (code 153 with its status record).
    TParticipant& add(TMainChannel& client, const wire::ParticipantRecord& record);
    /// Takes the client out: its microphone is freed, its voice connection closed, its share or its control of
    /// the share ended, and the others get code 13.
    void remove(TMainChannel& client);
    TParticipant* find(std::int32_t userId);
    const std::vector<std::unique_ptr<TParticipant>>& participants() const { return m_participants; }
    /// Since when nobody has been in the room; nothing while somebody is.
    std::optional<std::chrono::steady_clock::time_point> emptySince() const { return m_emptySince; }
    /// Code 2: a 761-byte block whose first i32 is the count, then one participant record per member, the
    /// recorder last.
    wire::Bytes participantList() const;
    /// Code 115: the status record of every member, the recorder last.
    wire::Bytes statusList() const;

    /// The running recorder, or null. Setting one makes it hear the room from then on; the caller announces
    /// its arrival and departure.
    TRoomRecorder* recorder() const { return m_recorder.get(); }
    void setRecorder(std::unique_ptr<TRoomRecorder> recorder) { m_recorder = std::move(recorder); }
    std::unique_ptr<TRoomRecorder> takeRecorder() { return std::move(m_recorder); }

    /// A frame from this room: userId = the subject, room = this room.
    TSharedBytes frame(std::uint16_t command, std::int32_t userId, double sentAt, std::uint16_t status,
                       std::span<const std::uint8_t> payload) const;
    /// Queues a frame to the audience; the sender is whom AllButSender leaves out. The recorder hears every
    /// frame but those for one user. send() never closes a connection synchronously, so the member list cannot
    /// change under this loop.
    void send(const TSharedBytes& frame, TAudience audience, const TMainChannel* sender, std::int32_t toUserId = 0,
              TDelivery delivery = TDelivery::MustArrive) const;
    /// A client's message passed on: the request's code and sentAt, userId = the sender. Returns the frame, so
    /// a caller can also echo it elsewhere without building it again.
    TSharedBytes relay(const TMainChannel& sender, const wire::MessageHeader& request,
                       std::span<const std::uint8_t> payload, TAudience audience, std::int32_t toUserId = 0,
                       TDelivery delivery = TDelivery::MustArrive);
    /// A message of the server's own about a participant, sent now.
    void announce(std::uint16_t command, std::int32_t userId, std::span<const std::uint8_t> payload = {},
                  TAudience audience = TAudience::Everyone, const TMainChannel* sender = nullptr);

    /// Code 6: grants a microphone while fewer than the talker limit are taken, and announces the grant.
    TMicGrant takeMicrophone(TParticipant& p);
    /// Frees the participant's microphone, if it holds one, and announces it (code 7).
    void releaseMicrophone(TParticipant& p);
    std::int32_t talkers() const;

    /// A talker's voice packet to every other participant's voice connection, as code 27.
    void forwardVoice(const TParticipant& talker, const wire::MessageHeader& packet,
                      std::span<const std::uint8_t> audio) const;
    /// How much voice may wait for one listener: about 1.5 s per talker at the room's codec rate.
    std::size_t voiceQueueBytes() const;

private:
    void endShareOf(const TMainChannel& leaving, std::int32_t userId);

    std::int32_t m_number;
    std::int32_t m_mainRoom;
    TRoomSettings m_settings;
    std::vector<std::unique_ptr<TParticipant>> m_participants;
    TChatHistory m_chatHistory;
    TBoardSet m_boards;
    std::optional<std::chrono::steady_clock::time_point> m_emptySince;
    std::unique_ptr<TRoomRecorder> m_recorder;
    TAppShare m_appShare;
};

} // namespace roomd
