/*
 * Keeps chat lines as the bytes they go out as, in a deque bounded by their total size. add()
 * builds an entry from name, header and record; add() and restore() both go through keep(), which
 * evicts oldest first, and newest() joins the newest entries that fit a budget.
 */
#include "server/room/ChatHistory.h"

#include "wire/Text.h"

namespace roomd {

wire::Bytes TChatHistory::add(std::string_view authorName, const wire::MessageHeader& header,
                              std::span<const std::uint8_t> record) {
    wire::ByteWriter w(4 + authorName.size() + wire::MessageHeader::kSize + record.size());
    wire::CountedText::write(w, authorName);
    wire::MessageHeader h = header;
    // The header's length is set to the record's real size, whatever it said.
    h.length = static_cast<std::int32_t>(record.size());
    h.write(w);
    w.bytes(record);
    wire::Bytes entry = w.take();
    keep(entry);
    return entry;
}

void TChatHistory::restore(std::vector<wire::Bytes> entries) {
    for (auto& entry : entries)
        keep(std::move(entry));
}

void TChatHistory::keep(wire::Bytes entry) {
    m_bytes += entry.size();
    m_entries.push_back(std::move(entry));
    // An entry larger than the whole bound is evicted with the rest, leaving the history empty.
    while (m_bytes > m_maxBytes && !m_entries.empty()) {
        m_bytes -= m_entries.front().size();
        m_entries.pop_front();
    }
}

void TChatHistory::clear() {
    m_entries.clear();
    m_bytes = 0;
}

wire::Bytes TChatHistory::newest(std::int32_t maxBytes) const {
    std::size_t budget = maxBytes > 0 ? static_cast<std::size_t>(maxBytes) : 0;
    auto first = m_entries.end();
    std::size_t total = 0;
    // Walks back from the newest and stops at the first that does not fit, never skipping: budget
    // 100, entries 30, 50, 40 oldest first gives 50 and 40.
    while (first != m_entries.begin() && total + std::prev(first)->size() <= budget) {
        --first;
        total += first->size();
    }
    wire::Bytes out;
    out.reserve(total);
    for (auto it = first; it != m_entries.end(); ++it)
        out.insert(out.end(), it->begin(), it->end());
    return out;
}

} // namespace roomd
