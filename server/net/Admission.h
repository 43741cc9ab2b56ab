#pragma once
// Who may hold a connection: caps on connections in all and per address, and tighter ones on connections not
// signed in yet, so neither idle sockets nor a flood of handshakes can use up the descriptors or the memory
// that members need. Pure counting. Used on the io thread only.

#include <cstddef>
#include <string>
#include <unordered_map>

namespace roomd {

class TAdmission {
public:
    struct TLimits {
        std::size_t maxConnections = 4096;
        std::size_t maxPerAddress = 256;
        /// Connections that have not signed in (main) or joined (voice) yet.
        std::size_t maxUnauthenticated = 1024;
        std::size_t maxUnauthenticatedPerAddress = 64;
    };

    explicit TAdmission(const TLimits& limits) : m_limits(limits) {}

    /// Counts a new connection from the address as not signed in, unless a cap is reached (false: close it).
    bool admit(const std::string& address);
    /// The connection has signed in; it no longer counts against the caps on those that have not.
    void authenticated(const std::string& address);
    /// The connection closed.
    void released(const std::string& address, bool wasAuthenticated);

    /// No further connection may wait to sign in: the server stops accepting until one has signed in or
    /// closed, and the rest wait in the listen backlog instead of being refused while the server is merely busy.
    bool unauthenticatedFull() const { return m_unauthenticated >= m_limits.maxUnauthenticated; }

    std::size_t connections() const { return m_connections; }
    std::size_t unauthenticated() const { return m_unauthenticated; }

private:
    struct TCount {
        std::size_t connections = 0;
        std::size_t unauthenticated = 0;
    };

    TLimits m_limits;
    std::unordered_map<std::string, TCount> m_byAddress;
    std::size_t m_connections = 0;
    std::size_t m_unauthenticated = 0;
};

} // namespace roomd
