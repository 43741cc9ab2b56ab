#pragma once
// TPlaybackCursor: reading a recording forward and seeking in it, shared by the paced player thread and the
// headless engine. Each record read is routed (PlaybackRules.h) to a sink. Every `saveEvery` records, the first
// time the cursor passes there, the sink saves the session state the records rebuilt; a seek then starts from the
// nearest saved state before its target (or from where the cursor is, when that is nearer) and replays only what
// follows, in fast mode. That is what makes a seek anywhere in a long recording instant.
//
// Threads: the cursor runs on one thread at a time (the player thread, or the main thread of the headless engine).
// The saved states are shared with the main thread, which adds them.

#include "recording/PlaybackRules.h"
#include "recording/RecordReader.h"

#include <any>
#include <functional>
#include <mutex>
#include <vector>

namespace recording {

/// The session state as it stood after a record, and where reading goes on from there.
struct TSavedState {
    std::uint32_t index = 0;      ///< records read
    std::int64_t position = 0;    ///< byte position of the next record
    double lastStamp = 0;         ///< sentAt of the last record read
    std::vector<std::any> states; ///< one per state keeper of the hub, in its order
};

/// The saved states of a playback in record order. Any thread.
class TSavedStates {
public:
    void add(std::shared_ptr<const TSavedState> state);
    /// The last one saved at or before the index; null when none is.
    std::shared_ptr<const TSavedState> atOrBefore(std::uint32_t index) const;
    /// Index of the last one; 0 when there is none.
    std::uint32_t lastIndex() const;
    std::size_t count() const;

private:
    mutable std::mutex m_lock; ///< guards m_states
    std::vector<std::shared_ptr<const TSavedState>> m_states;
};

/// Where the records of a playback go, in the order given.
class TRecordSink {
public:
    virtual ~TRecordSink() = default;
    /// To the dispatcher.
    virtual void data(const TRecord& record) = 0;
    virtual void voice(const TRecord& record) = 0;
    /// Once every record given so far has been handled: save the session state (place carries the position;
    /// its states are filled in by whoever saves).
    virtual void saveState(const TSavedState& place) = 0;
    /// Put the saved session state back in place of the current one.
    virtual void restoreState(std::shared_ptr<const TSavedState> state) = 0;
};

class TPlaybackCursor {
public:
    static constexpr std::uint32_t kDefaultSaveEvery = 1000;

    TPlaybackCursor(std::shared_ptr<TRecordingSource> source, const wire::RecordingHeader& header, TSavedStates& saved,
                    std::uint32_t saveEvery = kDefaultSaveEvery);

    TRecordReader& reader() { return m_reader; }
    const TRecordReader& reader() const { return m_reader; }
    /// sentAt of the first record: zero of the recording's clock.
    double clockStart() const { return m_clockStart; }

    /// Reads the next record; the clock starts at the first one.
    TReadOutcome read(TRecord& record);
    /// Routes a record just read (fast mode while seeking), and has the state saved where it is due.
    void route(const TRecord& record, TRecordSink& sink, bool seeking);
    /// read() and route().
    TReadOutcome step(TRecordSink& sink, bool seeking, TRecord& played);
    /// Moves to the target record: from the nearest saved state before it, unless reading on from here is
    /// nearer, then records in fast mode up to the target. The state before the first record must have been
    /// saved (index 0), so that every seek back has somewhere to start. keepGoing(record) is asked after each record;
    /// false ends the seek there. The seek also ends where the available data or the recording ends. Returns the index
    /// reached.
    std::uint32_t seek(std::uint32_t target, TRecordSink& sink, const std::function<bool(const TRecord&)>& keepGoing);

private:
    TRecordReader m_reader;
    TSavedStates& m_saved;
    const std::uint32_t m_saveEvery;
    double m_clockStart = 0;
};

} // namespace recording
