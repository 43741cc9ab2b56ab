#pragma once
// One table from message code to handler. The live reader and the playback engine both feed dispatch(), so
// every handler serves both. Main thread only.

#include "wire/MessageHeader.h"

#include <array>
#include <functional>
#include <memory>

namespace protocol {

/// The frame being handled: its header and the whole frame buffer (header included). Valid only while the
/// handler runs.
struct Message {
    wire::MessageHeader header;
    std::shared_ptr<const wire::Bytes> frame;
    /// A reader positioned at the payload (offset 22).
    wire::ByteReader payload() const { return wire::ByteReader(*frame, wire::MessageHeader::kSize); }
};

using Handler = std::function<void(const Message&)>;

class Dispatcher {
public:
    /// Registers the one handler of a code. Throws std::logic_error for a second handler of the same code or
    /// for a code the catalogue does not list as handled.
    void registerHandler(std::uint16_t code, Handler handler);
    bool hasHandler(std::uint16_t code) const;

    /// Keeps the header as the current message and runs the handler of its code; unknown codes are ignored.
    /// A handler's exception is contained: the frame is dropped, the next frame is handled as usual.
    void dispatch(const wire::MessageHeader& header, std::shared_ptr<const wire::Bytes> frame);

    /// The message being handled, or nullptr between messages.
    const Message* current() const { return m_inHandler ? &m_current : nullptr; }
    /// Frames whose handler threw; for diagnostics and tests.
    std::uint64_t droppedFrames() const { return m_dropped; }

private:
    std::array<Handler, 164> m_handlers{};
    Message m_current;
    bool m_inHandler = false;
    std::uint64_t m_dropped = 0;
};

} // namespace protocol
