#pragma once
// TRecordReader: reads a recording one record at a time, never past what its source says is available and never
// past the header's EndOffset. A record whose bytes have not all arrived is not read (its header is, so its
// sentAt counts for pacing); a record header no message can have ends the readable part. The whole file is never
// loaded: only the record being read is in memory. One thread at a time.

#include "recording/RecordingSource.h"
#include "wire/RecordingFile.h"

#include <memory>

namespace recording {

/// One record as the dispatcher takes it: its header and the whole frame (header and payload).
struct TRecord {
    wire::MessageHeader header;
    std::shared_ptr<const wire::Bytes> frame;
    /// Record number counted from 1, as the player's progress counts.
    std::uint32_t index = 0;
};

enum class TReadOutcome {
    Record,  ///< a record was read
    NotYet,  ///< its bytes are not all available yet (or not written yet: command 0)
    End,     ///< the position reached EndOffset
    Damaged, ///< a record header no message can have: nothing after it can be followed
};

/// The 740-byte file header from a source, when that much is available.
std::optional<wire::RecordingHeader> readRecordingHeader(const TRecordingSource& source);

class TRecordReader {
public:
    TRecordReader(std::shared_ptr<TRecordingSource> source, const wire::RecordingHeader& header);

    TReadOutcome next(TRecord& out);

    /// Byte position of the next record and the number of records read before it.
    std::int64_t position() const { return m_position; }
    std::uint32_t index() const { return m_index; }
    std::int64_t endOffset() const { return m_end; }
    bool atEnd() const { return m_position >= m_end; }
    /// Back to the first record.
    void rewind() { moveTo(wire::kRecordingHeaderSize, 0); }
    /// To a position a reader reached before (a saved state).
    void moveTo(std::int64_t position, std::uint32_t index);
    /// sentAt of the last record header read, even of a record whose bytes had not all arrived.
    double lastStamp() const { return m_lastStamp; }
    void setLastStamp(double stamp) { m_lastStamp = stamp; }

private:
    std::shared_ptr<TRecordingSource> m_source;
    std::int64_t m_end;
    std::int64_t m_position = wire::kRecordingHeaderSize;
    std::uint32_t m_index = 0;
    double m_lastStamp = 0;
};

} // namespace recording
