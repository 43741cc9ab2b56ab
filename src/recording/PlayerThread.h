#pragma once
// TPlayerThread: plays a recording at the pace it was recorded. It reads one record at a time, waits the recorded
// gap (PlaybackRules.h), and hands the record to its workers: voice to TAudioPlayer, everything else to
// TDataPlayer, which runs the dispatcher on the main thread. While the next record's bytes have not arrived it
// reports "Buffering" and tries again when more arrive (at the latest every bufferingRetryMs). Seeks run between
// records: a request flips the pending seek, so a second request before it ran withdraws it and a request while
// one runs stops that one where it is (the slider's release semantics).
//
// Threads: the loop runs on its own thread. start(), pause(), resume(), requestSeek() and stop() come from the
// main thread; the events are called on the player thread (the owner posts them on).

#include "recording/PlaybackWorkers.h"

#include <QString>

#include <atomic>
#include <functional>

namespace recording {

/// What the player thread tells; each is called on the player thread.
struct TPlayerEvents {
    std::function<void()> started;
    /// "PLAYING", "FAST MODE" or "Buffering".
    std::function<void(const QString& status)> status;
    /// After a record: its index, whether a seek played it (and the seek's target), the recording's clock.
    std::function<void(std::uint32_t index, bool fromSeek, std::uint32_t seekTarget, const QString& clock)> position;
    std::function<void()> ended;
};

/// The time and the waits of pacing. Tests give a clock of their own to measure pacing without waiting.
struct TPlaybackClock {
    /// The local time as an OLE date.
    std::function<double()> now;
    /// A pacing wait. Unset: a real wait, which a stop, a pause or a seek request cuts short.
    std::function<void(int ms)> sleep;
};

struct TPlayerOptions {
    std::uint32_t saveEvery = TPlaybackCursor::kDefaultSaveEvery;
    int bufferingRetryMs = 3000;
    TPlaybackClock clock;
};

class TPlayerThread {
public:
    TPlayerThread(std::shared_ptr<TRecordingSource> source, const wire::RecordingHeader& header,
                  TPlaybackTarget& target, TSavedStates& saved, std::unique_ptr<TVoiceDecoders> voice,
                  TPlayerEvents events, TPlayerOptions options = {});
    /// Stops and waits.
    ~TPlayerThread();

    void start();
    /// Stops between records (a pacing wait is suspended, and resumed for what was left of it). Records already
    /// handed to the workers still play.
    void pause();
    void resume();
    bool paused() const { return m_paused; }
    /// The slider's release: store the target and flip the pending seek; a seek in progress stops where it is.
    void requestSeek(std::uint32_t target);
    /// Asks the loop to end, releases it from any wait and waits for it; the workers finish their current item.
    void stop();
    bool running() const { return m_thread.joinable() && !m_finished; }

private:
    class TSink;

    void run();
    void runSeek();
    /// Waits ms of pacing; returns early for a stop or a seek request, and holds still while paused.
    void pace(int ms);
    void waitWhilePaused();
    bool stopping() const { return m_stop; }

    std::shared_ptr<TRecordingSource> m_source;
    TPlaybackCursor m_cursor;
    TDataPlayer m_data;
    TAudioPlayer m_audio;
    TPlayerEvents m_events;
    TPlayerOptions m_options;

    mutable std::mutex m_lock; ///< guards the flags below for waits; they are atomics for cheap reads
    std::condition_variable m_changed;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_seekPending{false};
    std::atomic<bool> m_seeking{false};
    std::atomic<std::uint32_t> m_seekTarget{0};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

} // namespace recording
