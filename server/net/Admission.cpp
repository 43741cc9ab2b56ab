/*
 * Keeps per-address and total counts of connections, and of those not yet signed in. admit checks
 * all four caps before it counts anything, authenticated moves one connection out of the
 * not-signed-in counts, and released takes it away and drops an address once it has no connections
 * left.
 */
#include "server/net/Admission.h"

namespace roomd {

// Looks up with find, so a refused address never gets a map entry. A count equal to its cap
// refuses the next connection.
bool TAdmission::admit(const std::string& address) {
    const auto it = m_byAddress.find(address);
    const TCount count = it == m_byAddress.end() ? TCount{} : it->second;
    if (m_connections >= m_limits.maxConnections || m_unauthenticated >= m_limits.maxUnauthenticated ||
        count.connections >= m_limits.maxPerAddress || count.unauthenticated >= m_limits.maxUnauthenticatedPerAddress)
        return false;
    TCount& c = m_byAddress[address];
    ++c.connections;
    ++c.unauthenticated;
    ++m_connections;
    ++m_unauthenticated;
    return true;
}

void TAdmission::authenticated(const std::string& address) {
    const auto it = m_byAddress.find(address);
    if (it == m_byAddress.end() || it->second.unauthenticated == 0)
        return;
    --it->second.unauthenticated;
    --m_unauthenticated;
}

// wasAuthenticated must match whether authenticated() was called for this connection; otherwise
// the not-signed-in counts are taken down twice or never.
void TAdmission::released(const std::string& address, bool wasAuthenticated) {
    const auto it = m_byAddress.find(address);
    if (it == m_byAddress.end())
        return;
    --it->second.connections;
    --m_connections;
    if (!wasAuthenticated) {
        --it->second.unauthenticated;
        --m_unauthenticated;
    }
    if (it->second.connections == 0)
        m_byAddress.erase(it);
}

} // namespace roomd
