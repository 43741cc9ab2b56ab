/*
 * Hands played records to the hub's dispatcher, copies every state keeper's state into a saved
 * state and back, finds the recorded codec by reading the first record's bytes directly, and
 * counts the voice bytes that were played.
 */
#include "recording/PlaybackTarget.h"

#include "audio/SoundUtils.h"
#include "protocol/TDM.h"
#include "wire/MessageCodes.h"

namespace recording {

namespace {

// The room-entry record in its older layout: the room record and something shorter than a user record.
constexpr std::int32_t kOlderEntryLength = 1418;
constexpr std::size_t kCodecIndexAt = 1355;

} // namespace

void TPlaybackTarget::dispatch(const TRecord& record) {
    m_tdm.dispatcher().dispatch(record.header, record.frame);
}

void TPlaybackTarget::save(const TSavedState& place) {
    auto saved = std::make_shared<TSavedState>(place);
    // The states follow the keepers' order, which restore() relies on; a place already saved is
    // dropped by TSavedStates::add.
    for (const auto& keeper : m_tdm.stateKeepers())
        saved->states.push_back(keeper.save());
    m_saved.add(std::move(saved));
}

void TPlaybackTarget::restore(const TSavedState& state) {
    const auto& keepers = m_tdm.stateKeepers();
    // Keeper and state are paired by position; when the counts differ, only the shorter run is
    // restored and the other keepers keep their current state.
    for (std::size_t i = 0; i < keepers.size() && i < state.states.size(); ++i)
        keepers[i].restore(state.states[i]);
}

std::int32_t recordedCodecIndex(const TRecordingSource& source) {
    constexpr auto kFirst = std::int64_t(wire::kRecordingHeaderSize);
    std::array<std::uint8_t, wire::MessageHeader::kSize> head{};
    // Any short read, or a first record other than a room entry, gives 0.
    if (!source.readAt(kFirst, head.data(), head.size()))
        return 0;
    const auto header = wire::MessageHeader::parse(head);
    if (header.command != wire::code(wire::Msg::msgRoomEnter))
        return 0;
    // The older layout has no prefix; its room record runs 12 bytes into the next record, which does no harm.
    const std::int64_t room = kFirst + std::int64_t(head.size()) +
                              (header.length == kOlderEntryLength ? 0 : std::int64_t(wire::kRoomEntryPrefixSize));
    std::array<std::uint8_t, 4> value{};
    if (!source.readAt(room + std::int64_t(kCodecIndexAt), value.data(), value.size()))
        return 0;
    return wire::ByteReader(value).i32();
}

TVoiceDecoders::TVoiceDecoders(std::int32_t codecIndex, int playbackBufferCount, int deviceId,
                               std::shared_ptr<platform::AudioBackend> backend, int decoders)
    : m_players(audio::makeVoicePlayers(codecIndex, decoders, playbackBufferCount, deviceId, std::move(backend))) {
    // Without a buildable format the byte rate stays 0 and voiceSeconds() reports 0.
    if (const auto codec = audio::BuildVoiceFormat(codecIndex))
        m_bytesPerSecond = codec->avgBytesPerSec;
}

void TVoiceDecoders::play(const TRecord& record) {
    const auto payload = std::span(*record.frame).subspan(wire::MessageHeader::kSize);
    // Only packets the players accepted count towards voiceSeconds(); the message header is not
    // counted.
    if (audio::playVoicePacket(m_players, record.header.userId, payload))
        m_bytes += payload.size();
}

double TVoiceDecoders::voiceSeconds() const {
    return m_bytesPerSecond ? double(m_bytes) / m_bytesPerSecond : 0.0;
}

} // namespace recording
