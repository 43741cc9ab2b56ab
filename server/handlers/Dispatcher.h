#pragma once
// The one table from message code to handler for the main connection. Handlers live in files by area
// (Handlers_Login.cpp, Handlers_Room.cpp, Handlers_Chat.cpp, ...), each adding its codes here.

#include "wire/MessageCodes.h"
#include "wire/MessageHeader.h"

#include <array>
#include <span>

namespace roomd {

class TRoomServer;
class TMainChannel;

/// What a handler gets: the server, the requesting client and its frame.
struct TRequest {
    TRoomServer& server;
    TMainChannel& client;
    const wire::MessageHeader& header;
    std::span<const std::uint8_t> payload;
};

using THandler = void (*)(TRequest&);

class TDispatcher {
public:
    /// Builds the table from every area.
    TDispatcher();

    /// Throws std::logic_error when the code has a handler already or is outside the catalogue.
    void add(wire::Msg code, THandler handler);
    bool handles(std::uint16_t code) const { return code < m_handlers.size() && m_handlers[code]; }

    /// Runs the handler of the frame's code. Codes without a handler are dropped (never relayed). A handler that
    /// fails (a payload too short, a store error) drops that frame only; the session goes on.
    void dispatch(TRequest& request) const;

private:
    std::array<THandler, wire::kMaxMessageCode + 1> m_handlers{};
};

void addLoginHandlers(TDispatcher& dispatcher);
void addRoomHandlers(TDispatcher& dispatcher);
void addChatHandlers(TDispatcher& dispatcher);
void addParticipantHandlers(TDispatcher& dispatcher);
void addModerationHandlers(TDispatcher& dispatcher);
void addBoardHandlers(TDispatcher& dispatcher);

} // namespace roomd
