#pragma once
// The voice connection of one participant (marker 251): the raw join record, checked against a logged-in main
// connection in that room from the same address, then code-9 packets forwarded to the room's other voice
// connections as code 27 while the talker holds a microphone. A join repeats a password, so failed joins back
// off like failed sign-ins. Used on the io thread only.

#include "server/net/Connection.h"
#include "wire/VoiceRecords.h"

namespace roomd {

class TRoomServer;
class TRoom;
class TParticipant;

class TVoiceChannel : public TChannel {
public:
    /// Voice packets carry one capture buffer (half a second by default, a second of 64 kB/s PCM at most);
    /// anything longer is not voice and ends the connection.
    static constexpr std::int32_t kMaxPacketBytes = 256 * 1024;

    TVoiceChannel(TRoomServer& server, TConnection& connection)
        : m_server(server), m_connection(connection), m_throttle(connection.executor()) {}

    void start() override;
    /// Voice packets up to kMaxPacketBytes and the empty keep-alive; anything else is skipped unread.
    TFrameRule frameRule(std::uint16_t code) const override;
    void onFrame(const TFrame& frame) override;
    void onClosed() override;

    /// The participant left its room: the channel forgets it and closes.
    void end(const std::string& reason);
    /// Queues a forwarded packet; a listener that falls behind loses its oldest packets, never the connection.
    void sendVoice(const TSharedBytes& frame, std::size_t maxWaitingBytes);

private:
    void onJoin(std::span<const std::uint8_t> bytes);
    void checkJoin(const wire::VoiceJoinRecord& join, std::uint16_t room);
    void answerJoin(std::int32_t userId, std::uint16_t status);

    TRoomServer& m_server;
    TConnection& m_connection;
    TRoom* m_room = nullptr;
    TParticipant* m_participant = nullptr;
    /// Holds a join back while its address is backing off after failed joins or sign-ins.
    asio::steady_timer m_throttle;
};

} // namespace roomd
