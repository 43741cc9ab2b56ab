/*
 * Keeps saved session states sorted by record index behind one lock, and moves a record reader
 * forward: each record is routed to a sink, a save is asked for at each saveEvery-th index not yet
 * saved, and a seek restores the nearest saved state when that beats reading on.
 */
#include "recording/PlaybackCursor.h"

#include <algorithm>

namespace recording {

void TSavedStates::add(std::shared_ptr<const TSavedState> state) {
    std::lock_guard lock(m_lock);
    // upper_bound finds the first state with a greater index; the one before it, if any, is at or
    // below the new index, and inserting here keeps the order.
    const auto at = std::upper_bound(m_states.begin(), m_states.end(), state->index,
                                     [](std::uint32_t i, const auto& s) { return i < s->index; });
    // One state per place: a second save of the same place (after a seek back) keeps the first.
    if (at != m_states.begin() && (*(at - 1))->index == state->index)
        return;
    m_states.insert(at, std::move(state));
}

std::shared_ptr<const TSavedState> TSavedStates::atOrBefore(std::uint32_t index) const {
    std::lock_guard lock(m_lock);
    const auto at = std::upper_bound(m_states.begin(), m_states.end(), index,
                                     [](std::uint32_t i, const auto& s) { return i < s->index; });
    return at == m_states.begin() ? nullptr : *(at - 1);
}

std::uint32_t TSavedStates::lastIndex() const {
    std::lock_guard lock(m_lock);
    return m_states.empty() ? 0 : m_states.back()->index;
}

std::size_t TSavedStates::count() const {
    std::lock_guard lock(m_lock);
    return m_states.size();
}

TPlaybackCursor::TPlaybackCursor(std::shared_ptr<TRecordingSource> source, const wire::RecordingHeader& header,
                                 TSavedStates& saved, std::uint32_t saveEvery)
    : m_reader(std::move(source), header), m_saved(saved), m_saveEvery(std::max<std::uint32_t>(saveEvery, 1)) {}

TReadOutcome TPlaybackCursor::read(TRecord& record) {
    const TReadOutcome outcome = m_reader.next(record);
    if (outcome == TReadOutcome::Record && record.index < 2)
        m_clockStart = record.header.sentAt;
    return outcome;
}

void TPlaybackCursor::route(const TRecord& record, TRecordSink& sink, bool seeking) {
    switch (routeRecord(record.header.command, seeking)) {
    case TRoute::Voice:
        sink.voice(record);
        break;
    case TRoute::Data:
        sink.data(record);
        break;
    case TRoute::Drop:
        break;
    }
    // With saveEvery 1000, record 2000 asks for a save only while nothing at or past 2000 is
    // saved, so a replay after a seek back saves nothing twice; index 0 never saves here.
    if (record.index % m_saveEvery == 0 && record.index > m_saved.lastIndex())
        sink.saveState({record.index, m_reader.position(), record.header.sentAt, {}});
}

TReadOutcome TPlaybackCursor::step(TRecordSink& sink, bool seeking, TRecord& played) {
    const TReadOutcome outcome = read(played);
    if (outcome == TReadOutcome::Record)
        route(played, sink, seeking);
    return outcome;
}

std::uint32_t TPlaybackCursor::seek(std::uint32_t target, TRecordSink& sink,
                                    const std::function<bool(const TRecord&)>& keepGoing) {
    const std::uint32_t here = m_reader.index();
    const auto from = m_saved.atOrBefore(target);
    // Restores when going back (500 to 100, state at 0) or when the state lies ahead (500 to 3500,
    // state at 3000, skipping 2500 reads); from 3200 to 3500 it reads on. Without a state it reads
    // on from here.
    if (from && (target < here || from->index > here)) {
        sink.restoreState(from);
        m_reader.moveTo(from->position, from->index);
        m_reader.setLastStamp(from->lastStamp);
    }
    TRecord record;
    while (m_reader.index() < target) {
        if (step(sink, true, record) != TReadOutcome::Record || !keepGoing(record))
            break;
    }
    return m_reader.index();
}

} // namespace recording
