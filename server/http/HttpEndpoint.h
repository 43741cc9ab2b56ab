#pragma once
// The small HTTP endpoint: participant pictures at /userimages/<digits>.jpg. Runs on threads of its own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace roomd {

class THttpEndpoint {
public:
    explicit THttpEndpoint(std::filesystem::path userImages);
    ~THttpEndpoint();

    /// Binds (port 0 = an ephemeral port) and serves on its own thread; returns the bound port. Throws
    /// std::runtime_error when the port cannot be bound.
    std::uint16_t start(const std::string& address, std::uint16_t port);
    /// Stops serving and waits for the thread. Safe to call twice.
    void stop();

private:
    std::filesystem::path m_userImages;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
};

} // namespace roomd
