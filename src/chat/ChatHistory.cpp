#include "chat/ChatHistory.h"

#include "wire/Text.h"

namespace chat {

std::vector<ChatHistoryEntry> readChatHistory(std::span<const std::uint8_t> payload) {
    std::vector<ChatHistoryEntry> entries;
    wire::ByteReader r(payload);
    try {
        while (!r.atEnd()) {
            ChatHistoryEntry e;
            e.name = QString::fromStdString(wire::cp1252ToUtf8(wire::CountedText::read(r)));
            e.header = wire::MessageHeader::read(r);
            if (e.header.length > 0) {
                // The record is read from its own span so a record shorter than the stated length cannot pull
                // the next entry's bytes into itself.
                wire::ByteReader rec(r.bytes(static_cast<std::size_t>(e.header.length)));
                e.record = wire::TextRecord::read(rec);
            }
            entries.push_back(std::move(e));
        }
    } catch (const wire::WireError&) {
        // A short or bad entry ends the run; what was read before it stays.
    }
    return entries;
}

wire::Bytes writeChatHistory(const std::vector<ChatHistoryEntry>& entries) {
    wire::ByteWriter w;
    for (const auto& e : entries) {
        wire::CountedText::write(w, wire::utf8ToCp1252(e.name.toStdString()));
        wire::MessageHeader h = e.header;
        wire::ByteWriter rec;
        if (e.record)
            e.record->write(rec);
        h.length = static_cast<std::int32_t>(rec.size());
        h.write(w);
        w.bytes(rec.buffer());
    }
    return w.take();
}

} // namespace chat
