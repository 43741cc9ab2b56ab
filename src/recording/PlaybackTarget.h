#pragma once
// What the records of a playback act on:
//  - TPlaybackTarget, on the main thread: the hub's dispatcher, exactly as the live reader feeds it, and the hub's
//    state keepers, which save the rebuilt session state and put it back;
//  - TVoiceDecoders, on whichever thread plays voice: five decoders for the recording's codec.

#include "audio/VoicePlayer.h"
#include "recording/PlaybackCursor.h"

namespace protocol {
class TDM;
}

namespace recording {

class TPlaybackTarget {
public:
    TPlaybackTarget(protocol::TDM& tdm, TSavedStates& saved) : m_tdm(tdm), m_saved(saved) {}

    /// Runs the record's handler; a handler's failure drops that record only.
    void dispatch(const TRecord& record);
    /// Saves every keeper's state at the place given and keeps it with the saved states.
    void save(const TSavedState& place);
    void restore(const TSavedState& state);
    /// The state before the first record (after the session was emptied): where every seek back can start.
    void saveInitial(std::int64_t firstRecord, double lastStamp) { save({0, firstRecord, lastStamp, {}}); }

private:
    protocol::TDM& m_tdm;
    TSavedStates& m_saved;
};

/// The room's voice codec in a recording: CodecIndex at offset 1355 of the room record in the first record when
/// that is a room entry (75), after its 54-byte prefix, or at the start of a 1418-byte payload (the older layout
/// without it); 0 otherwise.
std::int32_t recordedCodecIndex(const TRecordingSource& source);

/// Voice of a playback: a talker is played on the first decoder that serves it already or is free; a talker
/// beyond the decoders (five in the player) shares the first. A decoder whose format cannot be built leaves fewer
/// voices. One thread at a time.
class TVoiceDecoders {
public:
    static constexpr int kDecoders = 5;

    TVoiceDecoders(std::int32_t codecIndex, int playbackBufferCount, int deviceId,
                   std::shared_ptr<platform::AudioBackend> backend, int decoders = kDecoders);

    void play(const TRecord& record);
    const audio::TVoicePlayerList& players() const { return m_players; }
    /// Seconds of voice played so far, by the codec's byte rate.
    double voiceSeconds() const;

private:
    audio::TVoicePlayerList m_players;
    std::uint64_t m_bytes = 0;
    std::uint32_t m_bytesPerSecond = 0;
};

} // namespace recording
