#pragma once
// The chat history the server sends in reply to code 162.

#include "wire/MessageHeader.h"
#include "wire/TextRecord.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace chat {

/// One stored line: the author's name, the header the line was sent with, and its record when it had one.
struct ChatHistoryEntry {
    QString name; ///< 8-bit text on the wire (the system code page)
    wire::MessageHeader header;
    std::optional<wire::TextRecord> record; ///< present when header.length > 0
};

/// Reads the entries of a history payload: each is a CountedText name, a 22-byte header and, when the header's
/// length is above 0, a TextRecord filling exactly that many bytes. Reading stops at the first entry that is
/// short or malformed; the entries before it are returned. Never throws on bad bytes.
std::vector<ChatHistoryEntry> readChatHistory(std::span<const std::uint8_t> payload);

/// Builds a history payload from entries (the inverse of readChatHistory; used by tests and the server).
wire::Bytes writeChatHistory(const std::vector<ChatHistoryEntry>& entries);

} // namespace chat
