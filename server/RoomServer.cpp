/*
 * TRoomServer runs everything on one asio io_context: listeners accept sockets, admission decides
 * whether a connection may stay, the handshake reads a channel marker, and the marker's factory
 * builds the main, voice, video or transfer channel that then owns the traffic. Logged-in main
 * channels are kept by user id in m_users, and rooms are built on first entry and kept in m_rooms.
 * Two self-renewing timers drive pings and the once-a-second sweep until stop() sets m_stopping.
 * start() must follow construction, since the store, library and listeners only exist after it.
 */
#include "server/RoomServer.h"

#include "server/documents/TransferChannel.h"
#include "server/net/Handshake.h"
#include "server/room/Room.h"
#include "server/video/VideoChannel.h"
#include "server/voice/VoiceChannel.h"
#include "wire/LoginRecords.h"
#include "wire/MessageCodes.h"
#include "wire/OleDate.h"
#include "wire/PollRecords.h"

#include <sodium.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

namespace roomd {

namespace {

using namespace std::chrono_literals;

// Password checks are memory-hard (19 MiB each by default): a couple at a time is plenty.
constexpr std::size_t kPasswordWorkers = 2;
// Descriptors kept for everything but room connections: the database, the listeners, the log, the event loop.
constexpr std::size_t kReservedDescriptors = 64;
// How often deadlines, idle members and empty rooms are looked at, and how long accepting rests after an error.
constexpr auto kSweepInterval = 1s;
// After a failed accept the listener waits this long before accepting again.
constexpr auto kAcceptRetry = 100ms;
// Freed memory goes back to the system at most this often.
constexpr std::uint64_t kTrimEverySweeps = 2;
// Failed sign-ins of quiet addresses are forgotten about this often.
constexpr std::uint64_t kPruneEverySweeps = 60;

// A board state and a board list go out as single frames, which must fit a client's outgoing queue.
TBoardLimits boardLimits(const TServerConfig& config) {
    // With maxQueueBytes of 8 MiB a single board may be 4 MiB, and the list budget is at most 2
    // MiB, or its default if that is smaller.
    TBoardLimits limits;
    limits.maxBoards = config.maxBoards;
    limits.maxBoardBytes = config.maxQueueBytes / 2;
    limits.maxRoomBytes = config.roomMaxBoardBytes;
    limits.maxRoomObjects = config.roomMaxObjects;
    limits.listBudgetBytes = std::min(limits.listBudgetBytes, config.maxQueueBytes / 4);
    return limits;
}

// Returns freed memory to the system, so a flood that has passed does not leave the server large.
void trimMemory() {
#if defined(__GLIBC__)
    // Outside glibc the function does nothing.
    malloc_trim(0);
#endif
}

} // namespace

// Members are built in their declaration order, not the order listed here, so m_boardLimits must
// be declared before m_dispatcher, which takes it. The write helpers are the hardware threads
// minus one: 8 threads give 7, while 1 or an unknown count (0) gives none.
TRoomServer::TRoomServer(asio::io_context& io, std::filesystem::path dataDir, TServerConfig config)
    : m_io(io), m_dataDir(std::move(dataDir)), m_config(std::move(config)), m_workers(kPasswordWorkers),
      m_writeHelpers(std::max(1u, std::thread::hardware_concurrency()) - 1),
      m_pendingWrites(io.get_executor(), &m_writeHelpers), m_boardLimits(boardLimits(m_config)),
      m_dispatcher(m_boardLimits), m_recordings(m_dataDir),
      m_http(m_dataDir / m_config.userImages, m_recordings,
             {m_config.httpMaxConnections, m_config.httpMaxConnectionsPerAddress}),
      m_signIns(io, m_workers, m_backoff, {kPasswordWorkers, m_config.signInQueue, m_config.signInQueuePerAddress}),
      m_admission(m_config.admission), m_pingTimer(io), m_sweepTimer(io), m_breakouts(m_config.breakoutIdle) {
    // The key is random for each process, so password tags made before a restart never match tags
    // made after it.
    crypto_generichash_keygen(m_passwordKey.data());
    m_channels[wire::MainChannel] = [this](TConnection& c) { return std::make_unique<TMainChannel>(*this, c); };
    m_channels[wire::VoiceChannel] = [this](TConnection& c) { return std::make_unique<TVoiceChannel>(*this, c); };
    m_channels[wire::VideoChannel] = [this](TConnection& c) { return std::make_unique<TVideoChannel>(*this, c); };
    m_channels[wire::TransferChannel] = [this](TConnection& c) { return std::make_unique<TTransferChannel>(*this, c); };
}

// The password workers are joined before HTTP stops.
TRoomServer::~TRoomServer() {
    m_workers.join();
    m_http.stop();
}

// The order matters: the descriptor caps are fitted before any port listens, and a startup file
// that is missing or too large throws before any connection can arrive. Breakout rooms are loaded
// from the store before the first sweep can time them out.
void TRoomServer::start() {
    fitDescriptorLimit();
    m_store = std::make_unique<TStore>(m_dataDir / m_config.database);
    m_storeWriter = std::make_unique<TStoreWriter>(m_dataDir / m_config.database);
    constexpr std::int64_t kMiB = 1024 * 1024;
    m_library = std::make_unique<TLibrary>(
        m_dataDir / m_config.database, m_dataDir / m_config.library,
        TLibraryLimits{std::int64_t(m_config.maxFileMb) * kMiB, std::int64_t(m_config.maxRoomMb) * kMiB});
    loadStartupFile();
    m_recordings.finishAbandoned();
    for (const auto port : m_config.ports)
        listen(port);
    m_httpPort = m_http.start(m_config.listenAddress, m_config.httpPort);
    schedulePing();
    m_breakouts.load(*m_store, TBreakoutRooms::TClock::now());
    scheduleSweep();
}

// Raises the descriptor limit as far as the system allows, then keeps the connection caps below it, so the
// server refuses connections itself instead of failing to accept them.
void TRoomServer::fitDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    // The soft limit is raised to the hard limit.
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read again, because setrlimit may have failed, so rlim_cur holds the limit actually in
        // force.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    const std::size_t reserved = kReservedDescriptors + m_config.httpMaxConnections;
    // For example, a limit of 1024 with 100 HTTP connections reserves 164, which leaves 860 for
    // rooms; a limit at or below the reserve leaves only 16.
    const std::size_t usable = limit.rlim_cur > reserved ? static_cast<std::size_t>(limit.rlim_cur) - reserved : 16;
    TAdmission::TLimits caps = m_config.admission;
    caps.maxConnections = std::min(caps.maxConnections, usable);
    // The cap on connections that are not signed in never exceeds the cap on all connections.
    caps.maxUnauthenticated = std::min(caps.maxUnauthenticated, caps.maxConnections);
    m_admission = TAdmission(caps);
    logLine("connections: at most %zu, %zu not signed in; %zu and %zu from one address", caps.maxConnections,
            caps.maxUnauthenticated, caps.maxPerAddress, caps.maxUnauthenticatedPerAddress);
}

void TRoomServer::listen(std::uint16_t port) {
    // make_address throws on an unparsable listen address, and the acceptor throws if it cannot
    // bind.
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(m_config.listenAddress), port);
    // reuse_address is on by default
    auto listener =
        std::make_unique<TListener>(TListener{asio::ip::tcp::acceptor(m_io, endpoint), asio::steady_timer(m_io)});
    // The bound port is recorded, so port 0 records the port the system picked.
    m_ports.push_back(listener->acceptor.local_endpoint().port());
    acceptNext(*listener);
    // The listener is on the heap, so the reference held by its pending accept and retry handlers
    // stays valid as m_listeners grows.
    m_listeners.push_back(std::move(listener));
}

void TRoomServer::loadStartupFile() {
    if (m_config.startupFile.empty())
        return;
    const auto path = m_dataDir / m_config.startupFile;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the startup file " + path.string());
    // The whole file is read into memory.
    wire::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    // The file goes out in one piece; it must fit a client's outgoing queue with room to spare.
    if (bytes.size() > m_config.maxQueueBytes / 2)
        throw std::runtime_error("the startup file is larger than half of max_queue_bytes");
    m_startupFile = {m_config.startupFile, std::move(bytes)};
}

void TRoomServer::stop() {
    // A second call does nothing.
    if (m_stopping)
        return;
    m_stopping = true;
    asio::error_code ignored;
    for (auto& l : m_listeners) {
        l->acceptor.close(ignored);
        l->retry.cancel();
    }
    m_pingTimer.cancel();
    m_sweepTimer.cancel();
    // Every room gives up its recorder before its members' connections close.
    for (const auto& [number, room] : m_rooms)
        room->takeRecorder();
    // Closing runs onClosed, which erases from m_connections, so the loop walks a copy.
    const auto connections = m_connections;
    for (const auto& [id, live] : connections)
        if (const auto c = live.connection.lock())
            c->close("server stopping");
    if (m_storeWriter)
        m_storeWriter->flush();
    m_http.stop();
}

void TRoomServer::acceptNext(TListener& listener) {
    // While the not-signed-in slots are full, the listener has no accept outstanding and waits in
    // m_heldListeners until resumeAccepting restarts it.
    if (m_admission.unauthenticatedFull()) {
        if (std::size_t held = 0; m_acceptLog.allow(held))
            logLine("accepting held: %zu connections wait to sign in (%zu more)", m_admission.unauthenticated(), held);
        m_heldListeners.push_back(&listener);
        return;
    }
    listener.acceptor.async_accept([this, &listener](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        // operation_aborted is what a pending accept gets when stop() closes the acceptor.
        if (m_stopping || ec == asio::error::operation_aborted)
            return;
        if (!ec) {
            onAccepted(std::move(socket));
            acceptNext(listener);
            return;
        }
        // Out of descriptors or memory: the same error would come back at once. Rest a little instead, and
        // say so at most once a second.
        if (std::size_t held = 0; m_acceptLog.allow(held))
            logLine("accept failed: %s (%zu more)", ec.message().c_str(), held);
        listener.retry.expires_after(kAcceptRetry);
        listener.retry.async_wait([this, &listener](const asio::error_code& waited) {
            if (!waited && !m_stopping)
                acceptNext(listener);
        });
    });
}

void TRoomServer::resumeAccepting() {
    if (m_stopping || m_heldListeners.empty() || m_admission.unauthenticatedFull())
        return;
    // The list is emptied before the loop, since acceptNext can park the same listener again while
    // the moved list is walked.
    const auto held = std::move(m_heldListeners);
    m_heldListeners.clear();
    for (TListener* listener : held)
        acceptNext(*listener);
}

void TRoomServer::onAccepted(asio::ip::tcp::socket socket) {
    const std::string address = peerAddress(socket);
    // A refused socket is closed at once and never gets an id or an entry in m_connections.
    if (!m_admission.admit(address)) {
        if (std::size_t held = 0; m_refusedLog.allow(held))
            logLine("connection from %s refused: too many connections (%zu more)", address.c_str(), held);
        asio::error_code ignored;
        socket.close(ignored);
        return;
    }
    const std::uint64_t id = m_nextConnectionId++;
    auto connection = std::make_shared<TConnection>(
        std::move(socket), id,
        TConnectionLimits{m_config.maxQueueBytes, m_config.handshakeTimeout, m_config.frameTimeout}, &m_pendingWrites);
    logLine("conn %llu accepted from %s", static_cast<unsigned long long>(id), connection->peer().c_str());
    // The entry counts as not signed in until authenticated() marks it.
    m_connections[id] = {connection, false};
    connection->setClosedHandler([this](TConnection& c) { onClosed(c); });
    connection->startDeadline(m_config.handshakeTimeout, "no login in time");
    startHandshake(*connection, [this](TConnection& c, std::uint32_t marker) { onMarker(c, marker); });
}

void TRoomServer::onClosed(TConnection& connection) {
    const auto it = m_connections.find(connection.id());
    if (it == m_connections.end())
        return;
    // The flag tells admission which of its counts the closing connection held.
    m_admission.released(connection.address(), it->second.authenticated);
    m_connections.erase(it);
    // Marks freed memory for trimMemory on the next even sweep.
    m_freed = true;
    resumeAccepting();
}

void TRoomServer::authenticated(TConnection& connection) {
    const auto it = m_connections.find(connection.id());
    // A repeat call is ignored, so admission counts each connection as signed in once.
    if (it == m_connections.end() || it->second.authenticated)
        return;
    it->second.authenticated = true;
    m_admission.authenticated(connection.address());
    resumeAccepting();
}

void TRoomServer::onMarker(TConnection& connection, std::uint32_t marker) {
    const auto id = static_cast<unsigned long long>(connection.id());
    const auto it = m_channels.find(marker);
    if (it == m_channels.end()) {
        connection.close("unknown channel marker " + std::to_string(marker));
        return;
    }
    // A marker with an empty factory is known but refused.
    if (!it->second) {
        connection.close("channel " + std::to_string(marker) + " not served yet");
        return;
    }
    logLine("conn %llu channel %u", id, marker);
    auto channel = it->second(connection);
    // The reference is taken before the channel moves into the connection, and start() runs only
    // once the connection owns it.
    TChannel& started = *channel;
    connection.setChannel(std::move(channel));
    started.start();
}

void TRoomServer::addLoggedIn(TMainChannel& client) {
    const auto it = m_users.find(client.userId());
    // A newer login of the same user id wins: the older channel leaves its room and is told it was
    // replaced.
    if (it != m_users.end() && it->second != &client) {
        TMainChannel& older = *it->second;
        leaveRoom(older);
        older.replaceByNewerLogin();
    }
    m_users[client.userId()] = &client;
}

void TRoomServer::removeClient(TMainChannel& client) {
    leaveRoom(client);
    // Erased only if the entry is this client, so an older channel replaced by a newer login
    // leaves the newer one's entry in place.
    const auto it = m_users.find(client.userId());
    if (it != m_users.end() && it->second == &client)
        m_users.erase(it);
}

TRoom& TRoomServer::enterRoom(TMainChannel& client, const TRoomInfo& info, std::int32_t roomRole) {
    leaveRoom(client);
    // operator[] inserts an empty slot; the room is built from the first entrant's info, and later
    // entrants' info does not change its settings.
    auto& room = m_rooms[info.number];
    if (!room) {
        TRoomSettings settings;
        settings.talkerLimit = info.talkerLimit;
        settings.codecIndex = info.codecIndex;
        settings.sharingAllowed = info.permissionFlag1099 != 0;
        settings.webcamAllowed = info.permissionFlag1354 != 0;
        room = std::make_unique<TRoom>(info.number, settings, m_boardLimits);
        // A room with a main room is a breakout room, and only rooms without one get their chat
        // history restored.
        if (info.mainRoom != 0)
            room->setMainRoom(info.mainRoom);
        else
            restoreChatHistory(*room);
    }
    TParticipant& p = room->add(client, client.participantRecord(roomRole));
    client.setRoom(room.get(), &p);
    m_breakouts.occupied(info.number);
    return *room;
}

void TRoomServer::restoreChatHistory(TRoom& room) {
    try {
        room.chatHistory().restore(m_store->chatLines(room.number()));
    } catch (const TStoreError& e) {
        logLine("chat history of room %d not read: %s", room.number(), e.what());
    }
}

void TRoomServer::leaveRoom(TMainChannel& client) {
    TRoom* room = client.room();
    // Video channels are closed only for a client that was in a room, and the client is detached
    // before the room removes it.
    if (room)
        m_video.closeChannelsOf(client.userId(), "participant left the room");
    client.setRoom(nullptr, nullptr);
    if (!room)
        return;
    room->remove(client);
    // An emptied breakout room starts its idle time, which removeIdleBreakoutRooms later acts on.
    if (room->isBreakoutRoom() && room->participants().empty())
        m_breakouts.emptied(room->number(), TBreakoutRooms::TClock::now());
}

TRoom* TRoomServer::liveRoom(std::int32_t number) const {
    const auto it = m_rooms.find(number);
    return it == m_rooms.end() ? nullptr : it->second.get();
}

std::optional<TRoomInfo> TRoomServer::createBreakoutRoom(const TRoom& from, std::string name) {
    const auto mainInfo = m_store->findRoom(from.mainRoom());
    if (!mainInfo)
        return std::nullopt;
    // The audio settings a moderator set in the main room are the ones in force, not the stored ones.
    const TRoom* main = liveRoom(from.mainRoom());
    TRoomSettings inForce;
    inForce.codecIndex = main ? main->settings().codecIndex : mainInfo->codecIndex;
    inForce.talkerLimit = main ? main->settings().talkerLimit : mainInfo->talkerLimit;
    return m_breakouts.create(*m_store, *mainInfo, inForce, std::move(name), TBreakoutRooms::TClock::now());
}

void TRoomServer::announceMove(std::int32_t userId, const TRoom* left, const TRoom& entered) {
    // Moderators are told only of a move within one room family that involves a breakout room and
    // changes rooms. With no room left, the move counts as the same family, and it is announced
    // only if the entered room is a breakout room.
    const bool sameFamily = !left || left->mainRoom() == entered.mainRoom();
    const bool breakout = entered.isBreakoutRoom() || (left && left->isBreakoutRoom());
    if (!sameFamily || !breakout || left == &entered)
        return;
    wire::ByteWriter w(wire::kPairSize);
    wire::writePair(w, wire::RoomChange{left ? left->number() : 0, entered.number()});
    const auto frame = entered.frame(wire::code(wire::Msg::msgBreakout136), userId, wire::oleNow(), 0, w.buffer());
    std::vector<const TMainChannel*> told;
    // The main, left and entered rooms may be one and the same, so `told` keeps a moderator found
    // in more than one of them from getting the frame twice.
    for (const TRoom* room : std::initializer_list<const TRoom*>{liveRoom(entered.mainRoom()), left, &entered}) {
        if (!room)
            continue;
        for (const auto& p : room->participants()) {
            if (!p->isModerator() || std::find(told.begin(), told.end(), &p->client()) != told.end())
                continue;
            told.push_back(&p->client());
            p->client().send(frame);
        }
    }
}

void TRoomServer::removeByModerator(TMainChannel& target, const TSharedBytes& notice) {
    leaveRoom(target);
    target.removeByModerator(notice);
}

TMainChannel* TRoomServer::findUser(std::int32_t userId) const {
    const auto it = m_users.find(userId);
    return it == m_users.end() ? nullptr : it->second;
}

TMainChannel* TRoomServer::joiningMember(const TConnection& connection, const wire::VoiceJoinRecord& join,
                                         std::uint16_t room) const {
    TMainChannel* user = findUser(join.userId());
    // A voice join is accepted only for a logged-in user in a room whose number matches in its low
    // 16 bits, from the same address, with the right password.
    const bool accepted = user && user->participant() && static_cast<std::uint16_t>(user->roomNumber()) == room &&
                          user->connection().address() == connection.address() &&
                          user->passwordMatches(join.password());
    return accepted ? user : nullptr;
}

TPasswordTag TRoomServer::passwordTag(std::string_view password) const {
    static_assert(sizeof(m_passwordKey) == crypto_generichash_KEYBYTES);
    TPasswordTag tag;
    // A keyed generic hash of the password, sized to the tag.
    crypto_generichash(tag.data(), tag.size(), reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                       m_passwordKey.data(), m_passwordKey.size());
    return tag;
}

void TRoomServer::dispatch(TMainChannel& client, const TFrame& frame) {
    TRequest request{*this, client, frame.header, frame.payload};
    m_dispatcher.dispatch(request);
}

// Code 100 to every logged-in main connection now and then; clients answer with 57.
void TRoomServer::schedulePing() {
    m_pingTimer.expires_after(m_config.pingInterval);
    m_pingTimer.async_wait([this](const asio::error_code& ec) {
        if (ec || m_stopping)
            return;
        wire::MessageHeader h;
        h.command = wire::code(wire::Msg::msgPing);
        h.sentAt = wire::oleNow();
        // One shared buffer is sent to every user.
        const auto frame = std::make_shared<const wire::Bytes>(h.bytes());
        for (const auto& [userId, client] : m_users)
            client->send(frame);
        schedulePing();
    });
}

void TRoomServer::scheduleSweep() {
    m_sweepTimer.expires_after(kSweepInterval);
    m_sweepTimer.async_wait([this](const asio::error_code& ec) {
        if (ec || m_stopping)
            return;
        sweep();
        scheduleSweep();
    });
}

// Once a second: deadlines and idle members of every connection, rooms empty for long enough, idle breakout
// rooms, and memory freed since the last time.
void TRoomServer::sweep() {
    const auto now = TConnection::Clock::now();
    // Closing a connection takes it out of m_connections, so walk a copy.
    m_sweepList.clear();
    for (const auto& [id, live] : m_connections)
        m_sweepList.push_back(live.connection);
    for (const auto& weak : m_sweepList)
        if (const auto c = weak.lock())
            c->checkTimers(now);
    m_sweepList.clear();
    freeEmptyRooms(now);
    removeIdleBreakoutRooms(now);
    // With the sweep once a second, failed sign-ins are pruned about once a minute and memory is
    // trimmed at most every other second, and only if something was freed.
    if (++m_sweeps % kPruneEverySweeps == 0)
        m_backoff.prune(now);
    if (m_freed && m_sweeps % kTrimEverySweeps == 0) {
        m_freed = false;
        trimMemory();
    }
}

void TRoomServer::freeEmptyRooms(TConnection::Clock::time_point now) {
    for (auto it = m_rooms.begin(); it != m_rooms.end();) {
        const auto since = it->second->emptySince();
        // A room with no emptySince is occupied and stays.
        if (since && now - *since >= m_config.emptyRoomTimeout) {
            logLine("room %d freed after standing empty", it->first);
            it = m_rooms.erase(it);
            m_freed = true;
        } else {
            ++it;
        }
    }
}

// Breakout rooms empty for the idle time are removed: the live room (nobody is in it) and the stored room.
void TRoomServer::removeIdleBreakoutRooms(TConnection::Clock::time_point now) {
    for (const std::int32_t number : m_breakouts.takeIdle(now)) {
        const auto it = m_rooms.find(number);
        // An idle number whose room has members again is skipped and keeps its stored room.
        if (it != m_rooms.end() && !it->second->participants().empty())
            continue;
        if (it != m_rooms.end()) {
            m_rooms.erase(it);
            m_freed = true;
        }
        // The stored room is removed even when no live room was left.
        m_store->removeBreakoutRoom(number);
        logLine("breakout room %d removed after being empty for %lld s", number,
                static_cast<long long>(m_breakouts.idleTime().count()));
    }
}

} // namespace roomd
