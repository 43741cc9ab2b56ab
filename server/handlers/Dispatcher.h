#pragma once
// The one table from message code to handler for the main connection. Handlers live in files by area
// (Handlers_Login.cpp, Handlers_Room.cpp, Handlers_Chat.cpp, ...), each adding its codes here.

#include "server/room/Boards.h"
#include "server/session/Traffic.h"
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

/// What frames of a code may carry and which of the sender's rates they count against. The bound is the
/// largest payload a client ever sends with the code (the sizes of its records): a longer frame is refused
/// before its payload is kept, and ends the sender's connection.
struct TCodeRule {
    std::size_t maxPayload = 0;
    TTraffic traffic = TTraffic::Control;
    /// A longer frame is thrown away and answered with status 33 (the room cannot take it) instead.
    bool refuseLonger = false;
};

class TDispatcher {
public:
    /// Builds the table from every area; board payloads are bounded by what a board may hold.
    explicit TDispatcher(const TBoardLimits& boards);

    /// Throws std::logic_error when the code has a handler already or is outside the catalogue.
    void add(wire::Msg code, THandler handler, TCodeRule rule);
    bool handles(std::uint16_t code) const { return code < m_entries.size() && m_entries[code].handler; }
    /// The rule of a code that has a handler; null for every other code, whose frames are skipped unread.
    const TCodeRule* rule(std::uint16_t code) const { return handles(code) ? &m_entries[code].rule : nullptr; }

    /// Runs the handler of the frame's code. Codes without a handler are dropped (never relayed). A handler that
    /// fails (a payload too short, a store error) drops that frame only; the session goes on.
    void dispatch(TRequest& request) const;

private:
    struct TEntry {
        THandler handler = nullptr;
        TCodeRule rule;
    };
    std::array<TEntry, wire::kMaxMessageCode + 1> m_entries{};
};

void addLoginHandlers(TDispatcher& dispatcher);
void addRoomHandlers(TDispatcher& dispatcher);
void addChatHandlers(TDispatcher& dispatcher);
void addParticipantHandlers(TDispatcher& dispatcher);
void addModerationHandlers(TDispatcher& dispatcher);
void addBoardHandlers(TDispatcher& dispatcher, const TBoardLimits& limits);
void addAppShareHandlers(TDispatcher& dispatcher);
void addPollHandlers(TDispatcher& dispatcher);
void addBreakoutHandlers(TDispatcher& dispatcher);
void addDocumentHandlers(TDispatcher& dispatcher);
void addAudioHandlers(TDispatcher& dispatcher);
void addRecordingHandlers(TDispatcher& dispatcher);
void addWebTourHandlers(TDispatcher& dispatcher);

} // namespace roomd
