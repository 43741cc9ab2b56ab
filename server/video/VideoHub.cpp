/*
 * Keeps the live broadcast of each (room, broadcaster) pair as a shared TVideoStream and the video
 * channels registered per user. start replaces a pair's map entry, and end marks a stream ended
 * and drops its frames while viewers may still hold it. closeChannelsOf ends a user's channels
 * through TVideoChannel::end.
 */
#include "server/video/VideoHub.h"

#include "server/video/VideoChannel.h"

#include <vector>

namespace roomd {

std::shared_ptr<TVideoStream> TVideoHub::start(std::int32_t room, std::int32_t broadcaster, TVideoChannel& owner,
                                               const wire::VideoInfoRecord& info) {
    // Only an older stream owned by another channel has its connection closed; when the same
    // channel announces again, its older stream is not ended here, only replaced in the map below.
    if (auto older = find(room, broadcaster); older && older->owner && older->owner != &owner)
        older->owner->end("replaced by a newer broadcast");
    auto stream = std::make_shared<TVideoStream>();
    stream->room = room;
    stream->broadcaster = broadcaster;
    stream->owner = &owner;
    stream->info = info;
    m_streams[{room, broadcaster}] = stream;
    return stream;
}

void TVideoHub::end(const std::shared_ptr<TVideoStream>& stream) {
    if (!stream || stream->ended)
        return;
    stream->ended = true;
    stream->owner = nullptr;
    // Viewers keep their reference; the frames they will not get any more go now.
    stream->latest.reset();
    stream->latestKey.reset();
    // The entry is erased only while it still points at this stream, so ending a stream that start
    // already replaced leaves its successor listed.
    const auto it = m_streams.find({stream->room, stream->broadcaster});
    if (it != m_streams.end() && it->second == stream)
        m_streams.erase(it);
}

std::shared_ptr<TVideoStream> TVideoHub::find(std::int32_t room, std::int32_t broadcaster) const {
    const auto it = m_streams.find({room, broadcaster});
    return it == m_streams.end() ? nullptr : it->second;
}

void TVideoHub::addChannel(std::int32_t userId, TVideoChannel& channel) {
    m_channels.emplace(userId, &channel);
}

// A user may have several video channels under one key; only the entry pointing at this channel is
// erased, and at most one.
void TVideoHub::removeChannel(std::int32_t userId, TVideoChannel& channel) {
    auto [first, last] = m_channels.equal_range(userId);
    for (auto it = first; it != last; ++it)
        if (it->second == &channel) {
            m_channels.erase(it);
            return;
        }
}

void TVideoHub::closeChannelsOf(std::int32_t userId, const std::string& reason) {
    // Closing a channel removes it from the map, so close from a copy.
    std::vector<TVideoChannel*> channels;
    auto [first, last] = m_channels.equal_range(userId);
    for (auto it = first; it != last; ++it)
        channels.push_back(it->second);
    for (TVideoChannel* c : channels)
        c->end(reason);
}

} // namespace roomd
