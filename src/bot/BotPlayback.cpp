/*
 * Plays a session recording through the bot's subsystem cores with no pacing. start opens a local
 * recording at once. Any other start mode is treated as a link: a reader thread checks it, and
 * what it fetches is opened as a growing stream. open checks the file, wraps it in a recording
 * source and starts a timer. On each tick, pump builds the session player once enough bytes are
 * there, then steps through a batch of records. The end or a damaged record logs the counts, the
 * parts' summaries and the voice seconds and emits finished(0); every failure goes through fail
 * and emits finished(1).
 */
#include "bot/BotPlayback.h"

#include "protocol/TDM.h"
#include "recording/Playback.h"
#include "recording/SessionPlayer.h"

namespace bot {

namespace {

// Records played per turn of the event loop, so the loop (and a termination signal) gets its turns.
constexpr int kRecordsPerTurn = 500;
// How often a recording still arriving is looked at again.
constexpr int kWaitForDataMs = 50;

} // namespace

TBotPlayer::TBotPlayer(protocol::TDM& tdm, TBot& bot, std::shared_ptr<platform::AudioBackend> audio, QTextStream& log)
    : m_tdm(tdm), m_bot(bot), m_audio(std::move(audio)), m_log(log) {
    // An interval of 0 runs pump on every turn of the event loop; pump raises it to kWaitForDataMs
    // while data is missing and lowers it again after a full batch.
    m_tick.setInterval(0);
    connect(&m_tick, &QTimer::timeout, this, &TBotPlayer::pump);
}

TBotPlayer::~TBotPlayer() = default;

void TBotPlayer::start() {
    const protocol::StartupArgs& args = m_tdm.startup();
    if (args.mode == protocol::StartMode::LocalRecording) {
        open(args.argument, false);
        return;
    }
    m_link = std::make_unique<recording::TSessionURLReaderThread>(m_tdm.folders().temp);
    // The checked signal carries an empty string when the link cannot be reached, which ends in
    // fail; otherwise the downloaded file is opened as a stream.
    connect(m_link.get(), &recording::TSessionURLReaderThread::checked, this, [this](const QString& usable) {
        if (usable.isEmpty())
            fail(QStringLiteral("the link cannot be reached: ") + m_link->url());
        else
            open(m_link->fileName(), true);
    });
    m_link->start(recording::recordingHttpUrl(args.argument));
}

void TBotPlayer::open(const QString& fileName, bool streamed) {
    if (const QString problem = recording::recordingFileProblem(fileName); !problem.isEmpty()) {
        fail(problem.simplified());
        return;
    }
    m_source = recording::TRecordingSource::open(fileName, streamed);
    if (!m_source) {
        fail(QStringLiteral("cannot open ") + fileName);
        return;
    }
    if (m_link)
        m_link->attach(m_source);
    m_log << "playing " << (m_link ? m_link->url() : fileName) << Qt::endl;
    m_tick.start();
}

void TBotPlayer::pump() {
    // The player is built once, on the first turn that has enough bytes; every later turn goes
    // straight to stepping.
    if (!m_player) {
        // The header and the room entry must be there first; a stream is waited for as long as it grows.
        if (m_source->available() < wire::kMinPlayableBytes) {
            // A local file that is too short now stays too short, so it fails at once; a stream
            // only slows its polling and tries again.
            if (!m_source->streamed())
                fail(QStringLiteral("the recording is too short to play"));
            else
                m_tick.setInterval(kWaitForDataMs);
            return;
        }
        const auto header = recording::readRecordingHeader(*m_source);
        m_player = std::make_unique<recording::TSessionPlayer>(m_tdm, m_source, *header, m_audio);
        m_log << "records in the recording: " << header->recordCount() << Qt::endl;
    }
    // At most kRecordsPerTurn records per call; for example, 1200 records take three turns (500,
    // 500, then 200 before End).
    for (int i = 0; i < kRecordsPerTurn; ++i) {
        switch (m_player->step()) {
        case recording::TReadOutcome::Record:
            continue;
        case recording::TReadOutcome::NotYet:
            m_tick.setInterval(kWaitForDataMs);
            return;
        case recording::TReadOutcome::End:
        // A damaged record ends playback like the end of the file: exit code 0, with the summary
        // of what played so far.
        case recording::TReadOutcome::Damaged:
            m_tick.stop();
            m_log << "played " << m_player->index() << " records, " << m_player->clock() << Qt::endl;
            m_bot.summarize();
            m_log << "voice seconds: " << QString::number(m_player->voice().voiceSeconds(), 'f', 1) << Qt::endl;
            emit finished(0);
            return;
        }
    }
    // A full batch was played, so the next turn comes at once, undoing any wait interval set while
    // data was missing.
    m_tick.setInterval(0);
}

// Stopping the timer first keeps pump from running again after finished(1) has been emitted.
void TBotPlayer::fail(const QString& why) {
    m_tick.stop();
    m_log << "play: " << why << Qt::endl;
    emit finished(1);
}

} // namespace bot
