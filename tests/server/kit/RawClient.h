#pragma once
// A blocking loopback client speaking the room protocol byte by byte with src/wire, for tests and benchmarks.
// Every read waits at most the client's timeout and throws after it, so a missing answer fails instead of
// hanging.

#include "wire/LoginRecords.h"
#include "wire/MessageHeader.h"

#include <cstdint>
#include <optional>
#include <string>

namespace roomdtest {

struct TFrameIn {
    wire::MessageHeader header;
    wire::Bytes payload;
};

class TRawClient {
public:
    /// Connects to 127.0.0.1:port. A receive buffer size > 0 is set before connecting (small = a slow reader). A
    /// source address (another loopback address such as "127.0.0.2") makes the client a peer of its own.
    explicit TRawClient(std::uint16_t port, int receiveBufferBytes = 0, const char* sourceAddress = nullptr);
    ~TRawClient();
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    int fd() const { return m_fd; }
    std::int32_t userId() const { return m_userId; }
    std::int16_t room() const { return m_room; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    void sendBytes(std::span<const std::uint8_t> bytes);
    /// The raw 32-byte version record.
    void sendVersion(const std::string& version);
    void sendMarker(std::uint32_t marker);
    void sendLogin(const std::string& userName, const std::string& password);
    /// A frame with the own user id and room (the way the client sends).
    void sendFrame(std::uint16_t command, std::span<const std::uint8_t> payload = {});

    wire::MessageHeader readHeader();
    wire::Bytes readExact(std::size_t n);
    TFrameIn readFrame();
    /// The next frame, or nothing when none starts within waitMs.
    std::optional<TFrameIn> tryReadFrame(int waitMs);
    /// True when the server closes within the timeout (bytes still buffered are read and dropped).
    bool waitClosed();

    /// Version check, marker 250 and login. Returns the login reply header; on status 0 the user record is read
    /// into user() and userId() is set.
    wire::MessageHeader login(const std::string& userName, const std::string& password);
    const wire::UserRecord& user() const { return m_user; }
    /// Sends code 75 and reads the reply; on status 0 the client's room is set.
    TFrameIn enterRoom(std::int32_t room);
    /// Version check, marker 251, the voice join record and the room. Returns the server's answer header; on
    /// status 0 the client's user id and room are set.
    wire::MessageHeader joinVoice(std::int32_t userId, const std::string& password, std::int16_t room);
    /// Version check, marker 252 and the code-106 join (length 112) in the role (0 broadcaster, 1 viewer).
    /// Returns the server's answer header; on status 0 the client's user id and room are set.
    wire::MessageHeader joinVideo(std::int32_t userId, const std::string& password, std::int16_t room,
                                  std::int32_t role);

private:
    /// The version check and a channel marker on the fresh connection.
    void openChannel(std::uint32_t marker);
    wire::MessageHeader joined(const wire::MessageHeader& answer, std::int32_t userId, std::int16_t room);
    bool readSome(std::uint8_t* into, std::size_t n, std::size_t& got);

    int m_fd = -1;
    int m_timeoutMs = 10000;
    std::int32_t m_userId = 0;
    std::int16_t m_room = 0;
    wire::UserRecord m_user;
};

/// A text record as the client builds it: one line from the given author.
wire::Bytes chatPayload(std::int32_t fromId, std::int32_t toId, std::int16_t room, const std::u16string& text,
                        std::uint16_t kind);

} // namespace roomdtest
