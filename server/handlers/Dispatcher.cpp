/*
 * Builds the message-code table once, at construction, by letting each area's add function
 * register its codes, then routes every incoming frame through that table. add fills one slot per
 * code and throws if a code is registered twice or is out of range, so a clash between areas stops
 * construction. dispatch skips unknown codes, and it logs and drops any frame whose handler throws
 * a std::exception.
 */
#include "server/handlers/Dispatcher.h"

#include "server/Log.h"
#include "server/session/MainChannel.h"

#include <stdexcept>

namespace roomd {

TDispatcher::TDispatcher(const TBoardLimits& boards) {
    addLoginHandlers(*this);
    addRoomHandlers(*this);
    addChatHandlers(*this);
    addParticipantHandlers(*this);
    addModerationHandlers(*this);
    addBoardHandlers(*this, boards);
    addAppShareHandlers(*this);
    addPollHandlers(*this);
    addBreakoutHandlers(*this);
    addDocumentHandlers(*this);
    addAudioHandlers(*this);
    addRecordingHandlers(*this);
    addWebTourHandlers(*this);
}

void TDispatcher::add(wire::Msg code, THandler handler, TCodeRule rule) {
    const auto c = wire::code(code);
    if (c >= m_entries.size() || m_entries[c].handler)
        throw std::logic_error("handler for code " + std::to_string(c) + " added twice or out of range");
    m_entries[c] = {handler, rule};
}

void TDispatcher::dispatch(TRequest& request) const {
    const std::uint16_t code = request.header.command;
    // handles() also checks the range, which keeps the m_entries index below in bounds.
    if (!handles(code))
        return;
    try {
        m_entries[code].handler(request);
    } catch (const std::exception& e) {
        logLine("%s code %u dropped: %s", request.client.describe().c_str(), code, e.what());
    }
}

} // namespace roomd
