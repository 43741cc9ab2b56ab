// Chat lines, session notes, the chat history, and the room's chat and notes switches. The server relays a text
// record exactly as it came, and nothing after it; it only reads the addressing, drops lines claiming another
// author and applies the room's switches:
//   chat mode 1 (public only): private lines are dropped;
//   chat mode 3 (disabled): lines from participants without moderator rights are dropped;
//   notes disabled (138 = 1): notes from participants without moderator rights are dropped. Chat modes govern
//   chat lines only, so notes pass in mode 3.
// Public lines go to everybody, the sender included, and into the history; private lines to the addressee and
// back to the sender; notes to the addressee (everybody for addressee 0) and the sender.

#include "server/Log.h"
#include "server/RoomServer.h"
#include "server/handlers/HandlerSupport.h"
#include "server/protocol/Requests.h"
#include "server/room/Room.h"
#include "server/session/MainChannel.h"
#include "wire/Text.h"
#include "wire/TextRecord.h"

namespace roomd {

namespace {

using wire::Msg;

// The sender, unless it is in no room or claims another author.
TParticipant* author(TRequest& r, const TChatLine& line) {
    if (line.fromId != r.client.userId()) {
        logLine("%s chat line claiming author %d dropped", r.client.describe().c_str(), line.fromId);
        return nullptr;
    }
    return member(r);
}

bool mayChat(TRequest& r, const TParticipant& p) {
    return roomOf(r).settings().chatMode != kChatDisabled || p.isModerator();
}

bool mayNote(TRequest& r, const TParticipant& p) {
    return !roomOf(r).settings().notesDisabled || p.isModerator();
}

// To one addressee in the room and back to the sender.
void sendToOne(TRequest& r, const TChatLine& line) {
    const auto frame = roomOf(r).relay(r.client, r.header, line.record, TAudience::OneUser, line.toId);
    if (line.toId != r.client.userId())
        r.client.send(frame);
}

// The label history entries are shown with, as clients label a live line.
std::string historyName(const TParticipant& p) {
    const std::string name = wire::utf8ToCp1252(p.record().displayName());
    return p.isModerator() ? name + " (Moderator)" : name;
}

// Code 130: public lines (kind 0) and session notes (kind 5); other kinds have no route on this code.
void onText(TRequest& r) {
    const TChatLine line = readChatLine(r.payload);
    TParticipant* p = author(r, line);
    if (!p)
        return;
    if (line.kind == wire::TextRecord::Public) {
        if (!mayChat(r, *p))
            return;
        const auto frame = roomOf(r).relay(r.client, r.header, line.record, TAudience::Everyone);
        const auto header = wire::MessageHeader::parse(std::span(*frame).first(wire::MessageHeader::kSize));
        TRoom& room = roomOf(r);
        auto entry = room.chatHistory().add(historyName(*p), header, line.record);
        if (!room.isBreakoutRoom())
            r.server.storeWriter().appendChatLine(room.number(), std::move(entry), room.chatHistory().maxBytes());
    } else if (line.kind == wire::TextRecord::Note) {
        if (!mayNote(r, *p))
            return;
        if (line.toId == 0)
            roomOf(r).relay(r.client, r.header, line.record, TAudience::Everyone);
        else
            sendToOne(r, line);
    }
}

// Code 131: a private line.
void onPrivateText(TRequest& r) {
    const TChatLine line = readChatLine(r.payload);
    TParticipant* p = author(r, line);
    if (!p || roomOf(r).settings().chatMode == kChatPublicOnly || !mayChat(r, *p))
        return;
    sendToOne(r, line);
}

// Code 162: the newest public lines that fit in the amount asked for, oldest first.
void onChatHistory(TRequest& r) {
    if (member(r))
        r.client.reply(r.header.command, kStatusOk, roomOf(r).chatHistory().newest(readI32(r.payload)));
}

void onChatClear(TRequest& r) {
    if (!moderator(r))
        return;
    roomOf(r).chatHistory().clear();
    if (!roomOf(r).isBreakoutRoom())
        r.server.storeWriter().clearChat(roomOf(r).number());
    roomOf(r).relay(r.client, r.header, {}, TAudience::Everyone);
}

void onChatPermQuery(TRequest& r) {
    if (member(r))
        replyI32(r, roomOf(r).settings().chatMode);
}

// Codes 129 and 138: a room switch set by a moderator and sent to everybody, who store it on receipt.
void setSwitch(TRequest& r, std::int32_t TRoomSettings::*field, std::int32_t maxValue) {
    if (!moderator(r))
        return;
    const std::int32_t value = readI32(r.payload);
    if (value < 0 || value > maxValue) {
        refuse(r, kStatusInvalidParameter);
        return;
    }
    roomOf(r).settings().*field = value;
    roomOf(r).relay(r.client, r.header, leading(r.payload, 4), TAudience::Everyone);
}

void onChatPermSet(TRequest& r) {
    setSwitch(r, &TRoomSettings::chatMode, kChatDisabled);
}

void onNotesSwitchSet(TRequest& r) {
    setSwitch(r, &TRoomSettings::notesDisabled, 1);
}

void onNotesSwitchQuery(TRequest& r) {
    if (member(r))
        replyI32(r, roomOf(r).settings().notesDisabled);
}

void onClearNotes(TRequest& r) {
    if (moderator(r))
        roomOf(r).relay(r.client, r.header, {}, TAudience::Everyone);
}

void onTyping(TRequest& r) {
    if (member(r))
        roomOf(r).relay(r.client, r.header, leading(r.payload, 4), TAudience::AllButSender, 0, TDelivery::Superseding);
}

} // namespace

void addChatHandlers(TDispatcher& d) {
    d.add(Msg::msgText, onText, {wire::TextRecord::kMaxWireSize, TTraffic::Chat});
    d.add(Msg::msgPrivateText, onPrivateText, {wire::TextRecord::kMaxWireSize, TTraffic::Chat});
    d.add(Msg::msgChatHistory, onChatHistory, {4, TTraffic::Query});
    d.add(Msg::msgChatClear, onChatClear, {0, TTraffic::Control});
    d.add(Msg::msgChatPermQuery, onChatPermQuery, {0, TTraffic::Query});
    d.add(Msg::msgChatPermSet, onChatPermSet, {4, TTraffic::Control});
    d.add(Msg::msgNotesSwitchSet, onNotesSwitchSet, {4, TTraffic::Control});
    d.add(Msg::msgNotesSwitchQuery, onNotesSwitchQuery, {0, TTraffic::Query});
    d.add(Msg::msgClearNotes, onClearNotes, {0, TTraffic::Control});
    d.add(Msg::msgTyping, onTyping, {4, TTraffic::Superseding});
}

} // namespace roomd
