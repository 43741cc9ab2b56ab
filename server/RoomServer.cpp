#include "server/RoomServer.h"

#include "server/Log.h"
#include "server/net/Handshake.h"
#include "server/room/Room.h"
#include "server/voice/VoiceChannel.h"
#include "wire/LoginRecords.h"
#include "wire/MessageCodes.h"
#include "wire/OleDate.h"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace roomd {

namespace {

// Password checks are memory-hard (64 MiB each): a couple at a time is plenty.
constexpr std::size_t kPasswordWorkers = 2;

// A board state and a board list go out as single frames, which must fit a client's outgoing queue.
TBoardLimits boardLimits(const TServerConfig& config) {
    TBoardLimits limits;
    limits.maxBoards = config.maxBoards;
    limits.maxBoardBytes = config.maxQueueBytes / 2;
    limits.listBudgetBytes = std::min(limits.listBudgetBytes, config.maxQueueBytes / 4);
    return limits;
}

} // namespace

TRoomServer::TRoomServer(asio::io_context& io, std::filesystem::path dataDir, TServerConfig config)
    : m_io(io), m_dataDir(std::move(dataDir)), m_config(std::move(config)), m_workers(kPasswordWorkers),
      m_http(m_dataDir / m_config.userImages), m_boardLimits(boardLimits(m_config)), m_pingTimer(io) {
    crypto_generichash_keygen(m_passwordKey.data());
    m_channels[wire::MainChannel] = [this](TConnection& c) { return std::make_unique<TMainChannel>(*this, c); };
    m_channels[wire::VoiceChannel] = [this](TConnection& c) { return std::make_unique<TVoiceChannel>(*this, c); };
    // Video and transfer connections are accepted but not served yet; their channels plug in here.
    for (const auto marker : {wire::VideoChannel, wire::TransferChannel})
        m_channels[marker] = nullptr;
}

TRoomServer::~TRoomServer() {
    m_workers.join();
    m_http.stop();
}

void TRoomServer::start() {
    m_store = std::make_unique<TStore>(m_dataDir / m_config.database);
    loadStartupFile();
    for (const auto port : m_config.ports)
        listen(port);
    m_httpPort = m_http.start(m_config.listenAddress, m_config.httpPort);
    schedulePing();
}

void TRoomServer::listen(std::uint16_t port) {
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(m_config.listenAddress), port);
    auto acceptor = std::make_unique<asio::ip::tcp::acceptor>(m_io, endpoint); // reuse_address is on by default
    m_ports.push_back(acceptor->local_endpoint().port());
    acceptNext(*acceptor);
    m_acceptors.push_back(std::move(acceptor));
}

void TRoomServer::loadStartupFile() {
    if (m_config.startupFile.empty())
        return;
    const auto path = m_dataDir / m_config.startupFile;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the startup file " + path.string());
    wire::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    // The file goes out in one piece; it must fit a client's outgoing queue with room to spare.
    if (bytes.size() > m_config.maxQueueBytes / 2)
        throw std::runtime_error("the startup file is larger than half of max_queue_bytes");
    m_startupFile = {m_config.startupFile, std::move(bytes)};
}

void TRoomServer::stop() {
    if (m_stopping)
        return;
    m_stopping = true;
    asio::error_code ignored;
    for (auto& a : m_acceptors)
        a->close(ignored);
    m_pingTimer.cancel();
    const auto connections = m_connections;
    for (const auto& [id, weak] : connections)
        if (const auto c = weak.lock())
            c->close("server stopping");
    m_http.stop();
}

void TRoomServer::acceptNext(asio::ip::tcp::acceptor& acceptor) {
    acceptor.async_accept([this, &acceptor](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        if (m_stopping || ec == asio::error::operation_aborted)
            return;
        if (!ec)
            onAccepted(std::move(socket));
        else
            logLine("accept failed: %s", ec.message().c_str());
        acceptNext(acceptor);
    });
}

void TRoomServer::onAccepted(asio::ip::tcp::socket socket) {
    const std::uint64_t id = m_nextConnectionId++;
    auto connection = std::make_shared<TConnection>(
        std::move(socket), id, TConnectionLimits{m_config.maxQueueBytes, m_config.handshakeTimeout});
    logLine("conn %llu accepted from %s", static_cast<unsigned long long>(id), connection->peer().c_str());
    m_connections[id] = connection;
    connection->setClosedHandler([this](TConnection& c) { m_connections.erase(c.id()); });
    connection->startDeadline(m_config.handshakeTimeout, "no login in time");
    startHandshake(*connection, [this](TConnection& c, std::uint32_t marker) { onMarker(c, marker); });
}

void TRoomServer::onMarker(TConnection& connection, std::uint32_t marker) {
    const auto id = static_cast<unsigned long long>(connection.id());
    const auto it = m_channels.find(marker);
    if (it == m_channels.end()) {
        connection.close("unknown channel marker " + std::to_string(marker));
        return;
    }
    if (!it->second) {
        connection.close("channel " + std::to_string(marker) + " not served yet");
        return;
    }
    logLine("conn %llu channel %u", id, marker);
    auto channel = it->second(connection);
    TChannel& started = *channel;
    connection.setChannel(std::move(channel));
    started.start();
}

void TRoomServer::addLoggedIn(TMainChannel& client) {
    const auto it = m_users.find(client.userId());
    if (it != m_users.end() && it->second != &client) {
        TMainChannel& older = *it->second;
        leaveRoom(older);
        older.replaceByNewerLogin();
    }
    m_users[client.userId()] = &client;
}

void TRoomServer::removeClient(TMainChannel& client) {
    leaveRoom(client);
    const auto it = m_users.find(client.userId());
    if (it != m_users.end() && it->second == &client)
        m_users.erase(it);
}

void TRoomServer::enterRoom(TMainChannel& client, const TRoomInfo& info, std::int32_t roomRole) {
    leaveRoom(client);
    auto& room = m_rooms[info.number];
    if (!room) {
        TRoomSettings settings;
        settings.talkerLimit = info.talkerLimit;
        settings.codecIndex = info.codecIndex;
        room = std::make_unique<TRoom>(info.number, settings, m_boardLimits);
    }
    TParticipant& p = room->add(client, client.participantRecord(roomRole));
    client.setRoom(room.get(), &p);
}

void TRoomServer::leaveRoom(TMainChannel& client) {
    TRoom* room = client.room();
    client.setRoom(nullptr, nullptr);
    if (room)
        room->remove(client);
}

void TRoomServer::removeByModerator(TMainChannel& target, const TSharedBytes& notice) {
    leaveRoom(target);
    target.removeByModerator(notice);
}

TMainChannel* TRoomServer::findUser(std::int32_t userId) const {
    const auto it = m_users.find(userId);
    return it == m_users.end() ? nullptr : it->second;
}

TPasswordTag TRoomServer::passwordTag(std::string_view password) const {
    static_assert(sizeof(m_passwordKey) == crypto_generichash_KEYBYTES);
    TPasswordTag tag;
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
        const auto frame = std::make_shared<const wire::Bytes>(h.bytes());
        for (const auto& [userId, client] : m_users)
            client->send(frame);
        schedulePing();
    });
}

} // namespace roomd
