#pragma once
// TSessionPlayer: the playback engine without pacing and without threads, for aulora-bot --play and for turning a
// recording into something else (an export). Each step reads one record and hands it, on the calling (main)
// thread, to the same dispatcher the player thread feeds, or its voice to five decoders; the caller looks at the
// rebuilt session (boards, chat, participants) between steps. Seeking restores the nearest saved state, as in the
// player window. Main thread only.

#include "recording/PlaybackTarget.h"

#include <QString>

#include <functional>

namespace recording {

class TSessionPlayer {
public:
    /// The session of tdm is emptied (boards and participants) and its state saved as the state before the
    /// first record. Nothing plays until step().
    /// voiceDecoders: how many talkers are heard apart (the player's five unless told).
    TSessionPlayer(protocol::TDM& tdm, std::shared_ptr<TRecordingSource> source, const wire::RecordingHeader& header,
                   std::shared_ptr<platform::AudioBackend> audio,
                   std::uint32_t saveEvery = TPlaybackCursor::kDefaultSaveEvery,
                   int voiceDecoders = TVoiceDecoders::kDecoders);
    ~TSessionPlayer();

    /// Plays the next record. NotYet: its bytes have not arrived; End or Damaged: nothing more will play.
    TReadOutcome step();
    /// step() in two halves, for a caller that acts on a record's time before it plays (an export): reads the
    /// next record, then plays the record just read.
    TReadOutcome read(TRecord& record);
    void play(const TRecord& record);
    /// Plays records until one of them is not a record; returns that outcome.
    TReadOutcome playToEnd();
    /// Moves to the record (restoring the nearest saved state when that is nearer); returns the index reached.
    std::uint32_t seek(std::uint32_t target);

    /// Records played, and the last one.
    std::uint32_t index() const { return m_cursor.reader().index(); }
    const TRecord& lastRecord() const { return m_last; }
    /// Byte position of the next record, and where the records end.
    std::int64_t position() const { return m_cursor.reader().position(); }
    std::int64_t endOffset() const { return m_cursor.reader().endOffset(); }
    /// sentAt of the first record: zero of the recording's clock.
    double clockStart() const { return m_cursor.clockStart(); }
    /// The recording's clock at the last record ("0:12:05").
    QString clock() const;
    const TVoiceDecoders& voice() const { return m_voice; }
    const TSavedStates& savedStates() const { return m_saved; }

private:
    class TSink;

    TSavedStates m_saved;
    TPlaybackTarget m_target;
    TVoiceDecoders m_voice;
    TPlaybackCursor m_cursor;
    std::unique_ptr<TSink> m_sink;
    TRecord m_last;
};

} // namespace recording
