/*
 * Runs a recording on its own thread at the recorded pace: the cursor reads each record, pace()
 * sleeps the recorded gap, and a sink queues data and state saves to the data worker and voice to
 * the audio worker. Pause, seek and stop are flags under one lock and wake the same condition
 * variable; a seek replays in fast mode through the cursor.
 */
#include "recording/PlayerThread.h"

#include "wire/OleDate.h"

namespace recording {

namespace {

// QT_TRANSLATE_NOOP only marks these for translation; the status events carry the English text as
// it stands.
const QString kPlaying = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "PLAYING"));
const QString kFastMode = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "FAST MODE"));
const QString kBuffering = QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Buffering"));

} // namespace

// Records to the workers, in the order the cursor gives them.
class TPlayerThread::TSink : public TRecordSink {
public:
    explicit TSink(TPlayerThread& player) : m_player(player) {}
    // Data, saves and restores share the data worker's queue, so they stay in cursor order; that
    // push waits while the queue is full.
    void data(const TRecord& record) override { m_player.m_data.push(record); }
    void voice(const TRecord& record) override { m_player.m_audio.push(record); }
    void saveState(const TSavedState& place) override { m_player.m_data.push(TDataPlayer::TSave{place}); }
    void restoreState(std::shared_ptr<const TSavedState> state) override {
        m_player.m_data.push(TDataPlayer::TRestore{std::move(state)});
    }

private:
    TPlayerThread& m_player;
};

TPlayerThread::TPlayerThread(std::shared_ptr<TRecordingSource> source, const wire::RecordingHeader& header,
                             TPlaybackTarget& target, TSavedStates& saved, std::unique_ptr<TVoiceDecoders> voice,
                             TPlayerEvents events, TPlayerOptions options)
    : m_source(source), m_cursor(std::move(source), header, saved, options.saveEvery), m_data(target),
      m_audio(std::move(voice)), m_events(std::move(events)), m_options(std::move(options)) {
    if (!m_options.clock.now)
        m_options.clock.now = wire::oleNow;
}

TPlayerThread::~TPlayerThread() {
    stop();
}

void TPlayerThread::start() {
    m_thread = std::thread([this] {
        run();
        // Set once run() has returned, on the player thread.
        m_finished = true;
    });
}

void TPlayerThread::pause() {
    std::lock_guard lock(m_lock);
    m_paused = true;
    m_changed.notify_all();
}

void TPlayerThread::resume() {
    std::lock_guard lock(m_lock);
    m_paused = false;
    m_changed.notify_all();
}

void TPlayerThread::requestSeek(std::uint32_t target) {
    {
        std::lock_guard lock(m_lock);
        m_seekTarget = target;
        m_seekPending = !m_seekPending;
        // Clearing m_seeking makes a running seek's keepGoing return false at its next record;
        // interrupt() releases a read waiting on the source.
        m_seeking = false;
        m_changed.notify_all();
    }
    m_source->interrupt();
}

void TPlayerThread::stop() {
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        // Clearing m_paused lets every wait see m_stop. Stopping the data worker releases a
        // hand-over still waiting for the main thread, so the main thread can call this without
        // both waiting on each other.
        m_paused = false;
        m_changed.notify_all();
    }
    m_source->interrupt();
    m_data.stop();
    m_audio.stop();
    if (m_thread.joinable())
        m_thread.join();
}

void TPlayerThread::run() {
    if (m_events.started)
        m_events.started();
    TSink sink(*this);
    TRecordReader& reader = m_cursor.reader();
    reader.rewind();
    // The first record plays at once, whenever it was recorded.
    reader.setLastStamp(m_options.clock.now());
    QString shown;
    // Reports a status only when it differs from the one last shown.
    auto status = [&](const QString& text) {
        if (text != shown && m_events.status)
            m_events.status(text);
        shown = text;
    };
    TRecord record;
    while (!stopping()) {
        if (m_seekPending) {
            runSeek();
            // The seek sent FAST MODE past this lambda, so the next status must be sent again even
            // if it equals the last one shown.
            shown.clear();
            continue;
        }
        if (m_paused) {
            waitWhilePaused();
            continue;
        }
        const double previous = reader.lastStamp();
        const TReadOutcome outcome = m_cursor.read(record);
        if (outcome == TReadOutcome::End || outcome == TReadOutcome::Damaged)
            break;
        if (outcome == TReadOutcome::NotYet) {
            status(kBuffering);
            // Waits for data past the reader's position, at most bufferingRetryMs, then tries the
            // read again.
            m_source->waitForMore(reader.position(), m_options.bufferingRetryMs);
            continue;
        }
        status(kPlaying);
        pace(pacingSleepMs(previous, record.header.sentAt, record.header.command));
        m_cursor.route(record, sink, false);
        if (m_events.position)
            m_events.position(record.index, false, 0, clockText(m_cursor.clockStart(), record.header.sentAt));
    }
    // The end is reported once the last records have been handled, not merely handed over.
    m_data.drain();
    if (!stopping() && m_events.ended)
        m_events.ended();
}

void TPlayerThread::runSeek() {
    m_seeking = true;
    const std::uint32_t target = m_seekTarget;
    if (m_events.status)
        m_events.status(kFastMode);
    TSink sink(*this);
    m_cursor.seek(target, sink, [&](const TRecord& record) {
        if (m_events.position)
            m_events.position(record.index, true, target, clockText(m_cursor.clockStart(), record.header.sentAt));
        return m_seeking && !stopping();
    });
    std::lock_guard lock(m_lock);
    m_seekPending = false;
    m_seeking = false;
}

void TPlayerThread::pace(int ms) {
    if (ms <= 0)
        return;
    // An injected sleep runs to its end; stop, seek and pause do not cut it short.
    if (m_options.clock.sleep) {
        m_options.clock.sleep(ms);
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(m_lock);
    while (!m_stop && !m_seekPending) {
        if (m_paused) {
            const auto pausedAt = Clock::now();
            m_changed.wait(lock, [this] { return !m_paused || m_stop || m_seekPending; });
            // Paused time moves the deadline: a 4990 ms wait paused for 2 s after 1 s still has
            // 3990 ms left on resuming.
            deadline += Clock::now() - pausedAt;
            continue;
        }
        // Returns at the deadline; the loop also ends when stop or a seek is asked for.
        if (!m_changed.wait_until(lock, deadline, [this] { return m_stop || m_seekPending || m_paused; }))
            return;
    }
}

void TPlayerThread::waitWhilePaused() {
    std::unique_lock lock(m_lock);
    // Also returns for stop or a seek, so neither waits for a resume.
    m_changed.wait(lock, [this] { return !m_paused || m_stop || m_seekPending; });
}

} // namespace recording
