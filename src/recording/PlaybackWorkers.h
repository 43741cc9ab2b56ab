#pragma once
// The two workers of the paced player thread, so that neither the main thread's handlers nor the sound device
// hold up its pacing:
//  - TDataPlayer hands each record to the dispatcher on the main thread and waits for it, as the live reader does;
//    saving and restoring the session state go through the same queue, so they happen exactly between the records
//    around them;
//  - TAudioPlayer plays the voice records on five decoders, in file order per talker.
//
// Threads: push() from the player thread; stop() and the destructors from the main thread, which also runs what
// the data player hands over. Each queue has its own lock.

#include "protocol/MainThreadGate.h"
#include "recording/PlaybackTarget.h"

#include <condition_variable>
#include <deque>
#include <thread>
#include <variant>

namespace recording {

class TDataPlayer {
public:
    /// Saving the state at a place / putting a saved state back.
    struct TSave {
        TSavedState place;
    };
    struct TRestore {
        std::shared_ptr<const TSavedState> state;
    };
    using TItem = std::variant<TRecord, TSave, TRestore>;
    /// Items waiting at most; the player thread waits for room beyond it (fast mode reads far ahead).
    static constexpr std::size_t kMaxQueued = 512;

    explicit TDataPlayer(TPlaybackTarget& target);
    ~TDataPlayer();

    /// Queues an item; waits while the queue is full. False once stopped (the item is dropped).
    bool push(TItem item);
    /// Ends the thread after its current item; a hand-over waiting for the main thread is released at once, so
    /// the main thread may call this while the worker waits for it.
    void stop();
    /// Waits until everything queued so far has been handled (tests, the end of a playback).
    void drain();

private:
    void run();

    TPlaybackTarget& m_target;
    protocol::MainThreadGate m_gate;
    std::mutex m_lock; ///< guards m_queue, m_busy and m_stopping
    std::condition_variable m_changed;
    std::deque<TItem> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

class TAudioPlayer {
public:
    /// Voice waiting beyond this is old news: the oldest goes.
    static constexpr std::size_t kMaxQueued = 256;
    static constexpr int kRoundMs = 20;

    explicit TAudioPlayer(std::unique_ptr<TVoiceDecoders> decoders);
    ~TAudioPlayer();

    void push(TRecord record);
    void stop();

private:
    void run();

    std::unique_ptr<TVoiceDecoders> m_decoders; ///< used on the worker's thread only
    std::mutex m_lock;                          ///< guards m_queue and m_stopping
    std::condition_variable m_changed;
    std::deque<TRecord> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace recording
