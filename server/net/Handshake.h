#pragma once
// The unframed start of every connection: the version check, then the channel marker.

#include "server/net/Connection.h"

#include <cstdint>
#include <functional>

namespace roomd {

using TMarkerHandler = std::function<void(TConnection&, std::uint32_t marker)>;

/// Reads the peer's 32-byte version record and answers with a header (command 0, status 0 when the versions
/// match, else 21; length 32) and the server's own version record. A mismatch is closed after the answer;
/// a match reads the 4-byte big-endian marker and hands it on.
void startHandshake(TConnection& connection, TMarkerHandler onMarker);

} // namespace roomd
