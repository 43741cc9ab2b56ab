/*
 * Reads a recording's fixed-size file header and then walks its records one at a time through
 * positional reads on a shared source. TRecordReader starts just after the file header and is
 * bounded by the larger of EndOffset and the header size. Each step reads a record header, checks
 * it, then copies header and payload into one frame. Position and index advance only when a whole
 * frame has been copied, so a NotYet result can simply be retried later.
 */
#include "recording/RecordReader.h"

#include <algorithm>

namespace recording {

std::optional<wire::RecordingHeader> readRecordingHeader(const TRecordingSource& source) {
    wire::Bytes bytes(wire::kRecordingHeaderSize);
    if (!source.readAt(0, bytes.data(), bytes.size()))
        return std::nullopt;
    return wire::readRecordingHeader(bytes);
}

TRecordReader::TRecordReader(std::shared_ptr<TRecordingSource> source, const wire::RecordingHeader& header)
    : m_source(std::move(source)), m_end(std::max<std::int64_t>(header.endOffset(), wire::kRecordingHeaderSize)) {}

// Only position and count change; m_lastStamp keeps its value, so a caller restoring a saved state
// sets it with setLastStamp.
void TRecordReader::moveTo(std::int64_t position, std::uint32_t index) {
    m_position = position;
    m_index = index;
}

TReadOutcome TRecordReader::next(TRecord& out) {
    if (atEnd())
        return TReadOutcome::End;
    constexpr auto kHead = std::int64_t(wire::MessageHeader::kSize);
    std::array<std::uint8_t, wire::MessageHeader::kSize> head{};
    // m_end never moves, so a record header that would cross it cannot be completed by later
    // bytes; that is Damaged, not NotYet.
    if (m_position + kHead > m_end)
        return TReadOutcome::Damaged;
    if (!m_source->readAt(m_position, head.data(), head.size()))
        return TReadOutcome::NotYet;
    const auto header = wire::MessageHeader::parse(head);
    // The header counts at once: once the rest arrives the record plays without a further wait.
    m_lastStamp = header.sentAt;
    switch (wire::checkRecord(header)) {
    case wire::RecordCheck::NotYet:
        return TReadOutcome::NotYet;
    case wire::RecordCheck::Damaged:
        return TReadOutcome::Damaged;
    case wire::RecordCheck::Usable:
        break;
    }
    // For example, position 740 and length 100 give end = 740 + kSize + 100; the record ends there
    // and the next one starts there.
    const std::int64_t end = m_position + kHead + header.length;
    if (end > m_end)
        return TReadOutcome::Damaged;
    if (end > m_source->available())
        return TReadOutcome::NotYet;
    // The frame holds the header bytes already read, followed by the payload, which is read
    // straight into it after kSize bytes.
    auto frame = std::make_shared<wire::Bytes>(std::size_t(end - m_position));
    std::copy(head.begin(), head.end(), frame->begin());
    if (!m_source->readAt(m_position + kHead, frame->data() + kHead, std::size_t(header.length)))
        return TReadOutcome::NotYet;
    // State changes only here, after every read succeeded, so each earlier return leaves the
    // reader on the same record.
    out.header = header;
    out.frame = std::move(frame);
    out.index = ++m_index;
    m_position = end;
    return TReadOutcome::Record;
}

} // namespace recording
