#pragma once
// A moderator and two participants in a room of their own on the shared server, with the join notices already
// read, so each client's next frame is whatever the test caused. Helpers to check frames and payloads.

#include "DemoServer.h"

#include <vector>

namespace roomdtest {

struct TClassroom {
    std::int32_t room;
    std::unique_ptr<TRawClient> mod;
    std::unique_ptr<TRawClient> ann;
    std::unique_ptr<TRawClient> ben;

    /// mod, ann and ben enter a fresh room in that order.
    TClassroom();
    std::vector<TRawClient*> all() const { return {mod.get(), ann.get(), ben.get()}; }
    /// The demo password of a client's account.
    const std::string& password(const TRawClient& c) const;
};

/// Reads the next frame and checks its code, subject and status.
TFrameIn expectFrame(TRawClient& c, std::uint16_t code, std::int32_t userId, std::uint16_t status = 0);
/// Checks that nothing is waiting for the client: its next frame is the answer to a view query sent now. Frames
/// caused earlier on this client's connection, or on others before the client saw their effect, come first.
void expectNothingPending(TRawClient& c);

wire::Bytes i32Payload(std::int32_t value);
std::int32_t i32At(const wire::Bytes& payload, std::size_t offset = 0);

} // namespace roomdtest
