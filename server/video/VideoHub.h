#pragma once
// The video streams of every room and the video connections of every user. Per broadcaster it keeps the
// announced description, the latest frame and the latest key frame, each already framed as the answer a viewer
// gets, so serving twenty viewers queues one shared buffer twenty times. Used on the io thread only.

#include "server/net/Connection.h"
#include "wire/VideoRecords.h"

#include <map>
#include <memory>
#include <utility>

namespace roomd {

class TVideoChannel;

/// One broadcast. Sequence numbers are the server's own (1, 2, ...), so "newer" needs no trust in the sender.
struct TVideoStream {
    std::int32_t room = 0;
    std::int32_t broadcaster = 0;
    TVideoChannel* owner = nullptr; ///< the broadcaster's connection; null once the stream ended
    wire::VideoInfoRecord info;
    TSharedBytes latest; ///< a whole code-112 answer
    std::uint64_t latestSequence = 0;
    TSharedBytes latestKey;
    std::uint64_t keySequence = 0;
    std::uint64_t nextSequence = 1;
    bool ended = false;
};

class TVideoHub {
public:
    /// A new broadcast of this user in this room; an older one of the same user there ends (its connection is
    /// closed) first.
    std::shared_ptr<TVideoStream> start(std::int32_t room, std::int32_t broadcaster, TVideoChannel& owner,
                                        const wire::VideoInfoRecord& info);
    /// The stream stops; viewers holding it are told at their next request.
    void end(const std::shared_ptr<TVideoStream>& stream);
    /// The live stream of a user in a room, if any.
    std::shared_ptr<TVideoStream> find(std::int32_t room, std::int32_t broadcaster) const;

    void addChannel(std::int32_t userId, TVideoChannel& channel);
    void removeChannel(std::int32_t userId, TVideoChannel& channel);
    /// The user left its room: every video connection of the user closes (a broadcast ends with it).
    void closeChannelsOf(std::int32_t userId, const std::string& reason);

private:
    std::map<std::pair<std::int32_t, std::int32_t>, std::shared_ptr<TVideoStream>> m_streams;
    std::multimap<std::int32_t, TVideoChannel*> m_channels;
};

} // namespace roomd
