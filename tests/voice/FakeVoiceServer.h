#pragma once
// A scripted voice-connection peer on loopback: answers the version check and the join with chosen statuses,
// then records every frame the client sends and writes whatever the test gives it.

#include "wire/MessageHeader.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace voicetest {

class FakeVoiceServer {
public:
    struct Frame {
        wire::MessageHeader header;
        wire::Bytes headerBytes;
        wire::Bytes payload;
    };

    explicit FakeVoiceServer(std::uint16_t versionStatus = 0, std::uint16_t joinStatus = 0);
    ~FakeVoiceServer();

    int port() const { return m_port; }
    bool accepted() const { return m_accepted; }
    /// What the client sent after the version record: the channel marker and the join bytes.
    std::uint32_t marker() const;
    wire::Bytes join() const;

    /// Waits (running the event loop) until the client has sent count frames after its join; returns them.
    std::vector<Frame> waitFrames(std::size_t count, int timeoutMs = 10000);
    std::vector<Frame> frames() const;
    /// Writes bytes to the client.
    void send(const wire::Bytes& bytes);
    /// Closes the connection as a server going away would.
    void dropClient();

private:
    void serve();
    bool readExact(void* buffer, std::size_t n);
    bool writeAll(const wire::Bytes& bytes);

    const std::uint16_t m_versionStatus;
    const std::uint16_t m_joinStatus;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<int> m_clientFd{-1};
    std::atomic<bool> m_accepted{false};
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_lock; // guards the fields below
    std::uint32_t m_marker = 0;
    wire::Bytes m_join;
    std::vector<Frame> m_frames;
    std::thread m_thread;
};

} // namespace voicetest
