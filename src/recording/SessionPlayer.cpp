/*
 * Plays a recording synchronously on the calling thread, with no pacing. A TPlaybackCursor reads
 * records and routes them through the private TSink, which sends data records to the
 * TPlaybackTarget (the rebuilt session) and voice records to TVoiceDecoders. The cursor also saves
 * and restores states through the sink. Construction empties the session and saves the starting
 * state. step, read and play, playToEnd and seek each move the cursor forward, and every path that
 * plays a record keeps m_last current for clock() and lastRecord().
 */
#include "recording/SessionPlayer.h"

#include "protocol/TDM.h"

#include <QCoreApplication>

namespace recording {

// Everything at once, on the calling thread. Handlers post some of their effects as window messages; those run
// before the next record, as they do between the player thread's hand-overs.
class TSessionPlayer::TSink : public TRecordSink {
public:
    TSink(TPlaybackTarget& target, TVoiceDecoders& voice) : m_target(target), m_voice(voice) {}
    void data(const TRecord& record) override {
        m_target.dispatch(record);
        QCoreApplication::sendPostedEvents();
    }
    void voice(const TRecord& record) override { m_voice.play(record); }
    void saveState(const TSavedState& place) override { m_target.save(place); }
    void restoreState(std::shared_ptr<const TSavedState> state) override { m_target.restore(*state); }

private:
    TPlaybackTarget& m_target;
    TVoiceDecoders& m_voice;
};

// Members start in declaration order. So m_saved exists before m_target and m_cursor take it, and
// recordedCodecIndex reads the source before it is moved into m_cursor. m_target and m_voice exist
// before m_sink keeps references to them.
TSessionPlayer::TSessionPlayer(protocol::TDM& tdm, std::shared_ptr<TRecordingSource> source,
                               const wire::RecordingHeader& header, std::shared_ptr<platform::AudioBackend> audio,
                               std::uint32_t saveEvery, int voiceDecoders)
    : m_target(tdm, m_saved), m_voice(recordedCodecIndex(*source), tdm.settings().InputAudioBuffer,
                                      tdm.settings().AudioOutDeviceID, std::move(audio), voiceDecoders),
      m_cursor(std::move(source), header, m_saved, saveEvery), m_sink(std::make_unique<TSink>(m_target, m_voice)) {
    if (tdm.hooks().clearWhiteboards)
        tdm.hooks().clearWhiteboards();
    if (tdm.hooks().resetParticipants)
        tdm.hooks().resetParticipants();
    // This runs after the hooks, so the saved state is the emptied session.
    m_target.saveInitial(wire::kRecordingHeaderSize, 0);
}

TSessionPlayer::~TSessionPlayer() = default;

TReadOutcome TSessionPlayer::step() {
    return m_cursor.step(*m_sink, false, m_last);
}

TReadOutcome TSessionPlayer::read(TRecord& record) {
    return m_cursor.read(record);
}

void TSessionPlayer::play(const TRecord& record) {
    // m_last is set before routing, so lastRecord() and clock() refer to this record as it plays.
    m_last = record;
    m_cursor.route(record, *m_sink, false);
}

TReadOutcome TSessionPlayer::playToEnd() {
    TReadOutcome outcome;
    // A Record outcome plays one record and loops. NotYet, End or Damaged end the loop; after
    // NotYet the caller may call again once more bytes arrive.
    while ((outcome = step()) == TReadOutcome::Record) {
    }
    return outcome;
}

std::uint32_t TSessionPlayer::seek(std::uint32_t target) {
    // The callback runs for the records the seek passes through and keeps m_last on each of them,
    // so clock() afterwards shows the time reached.
    return m_cursor.seek(target, *m_sink, [this](const TRecord& record) {
        m_last = record;
        return true;
    });
}

QString TSessionPlayer::clock() const {
    // While m_last holds no frame, nothing has played yet and the clock shows zero. Otherwise it
    // shows sentAt measured from the first record's sentAt.
    return m_last.frame ? clockText(m_cursor.clockStart(), m_last.header.sentAt) : QStringLiteral("0:00:00");
}

} // namespace recording
