/*
 * Keeps the handlers in a table indexed by message code, runs one handler per frame, and counts
 * the frames whose handler threw. A nested dispatch saves and restores the current message and the
 * in-handler flag, so current() is correct again once an inner frame returns.
 */
#include "protocol/Dispatcher.h"

#include "protocol/MessageCatalogue.h"

#include <QDebug>

#include <stdexcept>

namespace protocol {

void Dispatcher::registerHandler(std::uint16_t code, Handler handler) {
    const auto info = messageInfo(code);
    if (!info || !info->handled())
        throw std::logic_error("no handler expected for " + messageDebugName(code));
    // A duplicate registration is refused rather than replacing the first handler.
    if (m_handlers[code])
        throw std::logic_error("second handler for " + messageDebugName(code));
    m_handlers[code] = std::move(handler);
}

bool Dispatcher::hasHandler(std::uint16_t code) const {
    // Codes past the end of the table count as unhandled instead of being indexed out of range.
    return code < m_handlers.size() && m_handlers[code];
}

void Dispatcher::dispatch(const wire::MessageHeader& header, std::shared_ptr<const wire::Bytes> frame) {
    if (header.command >= m_handlers.size() || !m_handlers[header.command])
        return;
    // A handler may dispatch again (playback feeds nested frames); keep the outer message intact.
    const Message outer = m_current;
    const bool wasInHandler = m_inHandler;
    m_current = Message{header, std::move(frame)};
    m_inHandler = true;
    try {
        m_handlers[header.command](m_current);
    } catch (const std::exception& e) {
        ++m_dropped;
        qDebug().noquote() << "dropped" << QString::fromStdString(messageDebugName(header.command)) << e.what();
    } catch (...) {
        ++m_dropped;
    }
    m_current = outer;
    m_inHandler = wasInHandler;
}

} // namespace protocol
