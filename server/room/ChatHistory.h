#pragma once
// The public chat lines of a room, kept for late joiners (code 162). Bounded in bytes: the oldest lines go
// first. Used on the io thread only; the store writer keeps a copy of each main room's lines in the database,
// so that they outlive a restart of the server.

#include "wire/MessageHeader.h"

#include <deque>
#include <string>
#include <vector>

namespace roomd {

class TChatHistory {
public:
    /// Above the largest amount a client asks for (its MaxChatSize goes up to 102 400 bytes).
    static constexpr std::size_t kDefaultMaxBytes = 128 * 1024;

    explicit TChatHistory(std::size_t maxBytes = kDefaultMaxBytes) : m_maxBytes(maxBytes) {}

    /// Keeps one relayed line: the author's name (8-bit), the header it went out with and its text record.
    /// Returns the entry as kept, for the store.
    wire::Bytes add(std::string_view authorName, const wire::MessageHeader& header,
                    std::span<const std::uint8_t> record);
    /// Takes back entries kept earlier (oldest first), within the same bound.
    void restore(std::vector<wire::Bytes> entries);
    void clear();

    /// The newest entries that fit in maxBytes, oldest first, each a CountedText name, the 22-byte header and
    /// the text record. Nothing for maxBytes <= 0.
    wire::Bytes newest(std::int32_t maxBytes) const;

    std::size_t bytes() const { return m_bytes; }
    std::size_t size() const { return m_entries.size(); }
    std::size_t maxBytes() const { return m_maxBytes; }

private:
    void keep(wire::Bytes entry);

    /// One entry exactly as it goes out.
    std::deque<wire::Bytes> m_entries;
    std::size_t m_bytes = 0;
    std::size_t m_maxBytes;
};

} // namespace roomd
