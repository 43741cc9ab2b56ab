#pragma once
// The room server: listeners, the logged-in users, the live rooms, the dispatch table and the HTTP endpoint.
//
// Threads: one io thread runs every connection, handler and room, so room state needs no locks; a room's
// messages keep their order because one thread queues them. Password checks wait in the sign-in queue, run on
// the worker pool and come back through the io thread. Configuration writes go to the store writer's thread.
// The HTTP endpoint has its own thread and shares nothing but the data folder. Frames queued by handlers are
// written at the end of the io loop's turn; a large flush runs on the write helpers' threads too
// (TPendingWrites), while the io thread takes its share and waits for them.
// Should one thread stop being enough for the handlers, rooms would each get an asio strand and the io context
// more threads.

#include "server/Log.h"
#include "server/config/ServerConfig.h"
#include "server/documents/Library.h"
#include "server/handlers/Dispatcher.h"
#include "server/http/HttpEndpoint.h"
#include "server/net/Admission.h"
#include "server/net/Connection.h"
#include "server/net/ParallelWrites.h"
#include "server/recording/RecordingDisk.h"
#include "server/recording/RecordingFolder.h"
#include "server/room/Boards.h"
#include "server/room/BreakoutRooms.h"
#include "server/session/MainChannel.h"
#include "server/session/SignInBackoff.h"
#include "server/session/SignInQueue.h"
#include "server/store/Store.h"
#include "server/store/StoreWriter.h"
#include "server/video/VideoHub.h"
#include "wire/VoiceRecords.h"

#include <asio.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace roomd {

class TRoom;

/// The file sent after the startup information; empty when none is configured.
struct TStartupFile {
    std::string name;
    wire::Bytes bytes;
};

class TRoomServer {
public:
    TRoomServer(asio::io_context& io, std::filesystem::path dataDir, TServerConfig config);
    ~TRoomServer();
    TRoomServer(const TRoomServer&) = delete;
    TRoomServer& operator=(const TRoomServer&) = delete;

    /// Opens the store, loads the startup file, closes recordings a previous run left unfinished, binds every
    /// port and the HTTP endpoint, and starts accepting. Throws on any failure.
    void start();
    /// Stops accepting, finishes every running recording, closes every connection and stops the HTTP endpoint;
    /// io.run() then returns.
    void stop();

    /// Bound ports, in the configured order (ephemeral ports resolved).
    const std::vector<std::uint16_t>& ports() const { return m_ports; }
    std::uint16_t httpPort() const { return m_httpPort; }

    const TServerConfig& config() const { return m_config; }
    TStore& store() { return *m_store; }
    /// The rooms' libraries (files, presentations and their pages).
    TLibrary& library() { return *m_library; }
    /// Writes that can wait (a room's audio settings) go here, off the io thread.
    TStoreWriter& storeWriter() { return *m_storeWriter; }
    TSignInQueue& signIns() { return m_signIns; }
    TSignInBackoff& signInBackoff() { return m_backoff; }
    /// The data folder's recordings, and the thread that writes them.
    const TRecordingFolder& recordings() const { return m_recordings; }
    TRecordingDisk& recordingDisk() { return m_recordingDisk; }
    const TStartupFile& startupFile() const { return m_startupFile; }
    /// The rule of a code the main channel handles; null for the others.
    const TCodeRule* codeRule(std::uint16_t code) const { return m_dispatcher.rule(code); }

    /// A connection signed in (main) or joined (voice): it no longer counts against the caps on those that
    /// have not.
    void authenticated(TConnection& connection);
    /// Registers a user that just logged in; an older main connection of the same user gets code 33 and is
    /// closed.
    void addLoggedIn(TMainChannel& client);
    /// A logged-in client's connection closed: it leaves its room and the user registry.
    void removeClient(TMainChannel& client);
    /// Moves the client from its current room (if any) into the live room of that stored room, as a
    /// participant with the given room role. The live room is made on first entry. Returns the room.
    TRoom& enterRoom(TMainChannel& client, const TRoomInfo& info, std::int32_t roomRole);
    /// Takes the client out of its room, if it is in one (the others are told).
    void leaveRoom(TMainChannel& client);
    /// A moderator's removal: the target leaves its room at once, gets the notice and is disconnected.
    void removeByModerator(TMainChannel& target, const TSharedBytes& notice);
    /// The logged-in main connection of a user, if any.
    TMainChannel* findUser(std::int32_t userId) const;
    /// The live room of that number, if anybody has entered it since the server started.
    TRoom* liveRoom(std::int32_t number) const;
    /// Code 136 to the moderators of the main room and of both rooms when a participant moved within one main
    /// room's family of rooms (or came from no room into a breakout room).
    void announceMove(std::int32_t userId, const TRoom* left, const TRoom& entered);
    /// A new breakout room of the main room the given room belongs to; nothing when none can be made.
    std::optional<TRoomInfo> createBreakoutRoom(const TRoom& from, std::string name);
    /// The member a media connection's join record names, when it is logged in from the connection's address,
    /// in that room, with that password; null otherwise (the caller refuses without saying which part failed).
    TMainChannel* joiningMember(const TConnection& connection, const wire::VoiceJoinRecord& join,
                                std::uint16_t room) const;
    /// The video streams and connections.
    TVideoHub& video() { return m_video; }
    void dispatch(TMainChannel& client, const TFrame& frame);

    /// A keyed hash of a password (the key is random per run). Safe from any thread.
    TPasswordTag passwordTag(std::string_view password) const;

private:
    using TChannelFactory = std::function<std::unique_ptr<TChannel>(TConnection&)>;
    struct TListener {
        asio::ip::tcp::acceptor acceptor;
        /// Accepting again after an error waits on this, so a lack of descriptors cannot spin the thread.
        asio::steady_timer retry;
    };
    struct TLiveConnection {
        std::weak_ptr<TConnection> connection;
        bool authenticated = false;
    };

    void listen(std::uint16_t port);
    void acceptNext(TListener& listener);
    /// Accepting again on the listeners held while the caps on connections not signed in were full.
    void resumeAccepting();
    void onAccepted(asio::ip::tcp::socket socket);
    void onClosed(TConnection& connection);
    void onMarker(TConnection& connection, std::uint32_t marker);
    void loadStartupFile();
    void fitDescriptorLimit();
    void schedulePing();
    void scheduleSweep();
    void sweep();
    void freeEmptyRooms(TConnection::Clock::time_point now);
    /// A main room made live takes back the chat lines stored before (a restart, or freed while empty).
    void restoreChatHistory(TRoom& room);
    void removeIdleBreakoutRooms(TConnection::Clock::time_point now);

    asio::io_context& m_io;
    const std::filesystem::path m_dataDir;
    TServerConfig m_config;
    asio::thread_pool m_workers;
    /// Helpers that share a large flush's writes with the io thread: one per further core.
    TWriteHelpers m_writeHelpers;
    /// Every connection's frames are written through it, at the end of the io loop's turn.
    TPendingWrites m_pendingWrites;
    std::unique_ptr<TStore> m_store;
    std::unique_ptr<TStoreWriter> m_storeWriter;
    std::unique_ptr<TLibrary> m_library;
    TBoardLimits m_boardLimits;
    TDispatcher m_dispatcher;
    TRecordingFolder m_recordings;
    // Outlives the rooms, whose recorders queue their last records on it.
    TRecordingDisk m_recordingDisk;
    THttpEndpoint m_http;
    TStartupFile m_startupFile;
    std::map<std::uint32_t, TChannelFactory> m_channels;
    std::array<std::uint8_t, 32> m_passwordKey{};
    TSignInBackoff m_backoff;
    TSignInQueue m_signIns;
    TAdmission m_admission;
    TLogThrottle m_acceptLog;
    TLogThrottle m_refusedLog;

    std::vector<std::unique_ptr<TListener>> m_listeners;
    /// Listeners not accepting while too many connections wait to sign in.
    std::vector<TListener*> m_heldListeners;
    std::vector<std::uint16_t> m_ports;
    std::uint16_t m_httpPort = 0;
    asio::steady_timer m_pingTimer;
    asio::steady_timer m_sweepTimer;
    TBreakoutRooms m_breakouts;
    std::uint64_t m_nextConnectionId = 1;
    std::uint64_t m_sweeps = 0;
    /// Something large was freed since the last sweep: its memory can go back to the system.
    bool m_freed = false;
    bool m_stopping = false;

    std::unordered_map<std::uint64_t, TLiveConnection> m_connections;
    std::vector<std::weak_ptr<TConnection>> m_sweepList;
    std::unordered_map<std::int32_t, TMainChannel*> m_users;
    std::map<std::int32_t, std::unique_ptr<TRoom>> m_rooms;
    TVideoHub m_video;
};

} // namespace roomd
