/*
 * Turns server messages into the room tree and the own user's room changes, and sends the matching
 * requests through the TDM. Lists and movement notices arrive through dispatcher handlers. Room
 * additions and departures are reposted as window messages and handled later in onWindowMessage,
 * which asks for members or removes a user from a room. m_listAsked and m_membersAsked track
 * outstanding answers, so waitingForLists can tell when the tree is complete.
 */
#include "polls/BreakoutRooms.h"

#include "protocol/MessageCatalogue.h"
#include "wire/Text.h"

#include <algorithm>

namespace polls {

using protocol::code;
using protocol::Msg;
using protocol::WM;

QString BreakoutRoom::caption() const {
    return QStringLiteral("#%1: %2").arg(number()).arg(QString::fromUtf8(record.name()));
}

// The bridge's window messages come back to onWindowMessage, which finishes the work posted by
// onRoomList and onMoved.
TBreakoutRooms::TBreakoutRooms(protocol::TDM& tdm) : m_tdm(tdm) {
    registerHandlers();
    connect(&tdm.bridge(), &protocol::EventBridge::windowMessage, this, &TBreakoutRooms::onWindowMessage);
}

void TBreakoutRooms::registerHandlers() {
    auto& d = m_tdm.dispatcher();
    // Each handler is a lambda holding this and a member pointer, so one helper serves all five
    // codes.
    auto bind = [this](void (TBreakoutRooms::*f)(const protocol::Message&)) {
        return [this, f](const protocol::Message& m) { (this->*f)(m); };
    };
    d.registerHandler(code(Msg::msgBreakout133), bind(&TBreakoutRooms::onCreated));
    d.registerHandler(code(Msg::msgBreakout134), bind(&TBreakoutRooms::onRoomList));
    d.registerHandler(code(Msg::msgBreakout135), bind(&TBreakoutRooms::onMembers));
    d.registerHandler(code(Msg::msgBreakout136), bind(&TBreakoutRooms::onMoved));
    d.registerHandler(code(Msg::msgBreakout137), bind(&TBreakoutRooms::onInstruction));
    // Availability is the first payload byte, and non-zero means available; the signal fires on
    // every answer, whether the value changed or not.
    d.registerHandler(code(Msg::msgBreakoutQuery), [this](const protocol::Message& m) {
        auto r = m.payload();
        m_available = r.u8() != 0;
        emit availabilityChanged(m_available);
    });
}

void TBreakoutRooms::CreateBreakoutRoom(const QString& name) {
    wire::ByteWriter w(wire::kBreakoutNameCapacity + 1);
    wire::FixedText::write(w, name.toUtf8().toStdString(), wire::kBreakoutNameCapacity);
    m_tdm.send(code(Msg::msgBreakout133), {w.buffer()});
}

void TBreakoutRooms::RequestBreakoutRooms() {
    if (!m_tdm.connected())
        return;
    m_listAsked = true;
    m_tdm.send(code(Msg::msgBreakout134));
}

void TBreakoutRooms::RequestRoomMembers(std::int32_t room) {
    // Counted before sending; askForMembers takes the count back when the connection is down, so
    // waitingForLists does not wait for an answer that was never asked for.
    ++m_membersAsked;
    askForMembers(room);
}

void TBreakoutRooms::askForMembers(std::int32_t room) {
    if (m_tdm.connected())
        m_tdm.sendI32(code(Msg::msgBreakout135), room);
    else
        m_membersAsked = std::max(0, m_membersAsked - 1);
}

void TBreakoutRooms::MoveToRoom(std::int32_t userId, std::int32_t room) {
    wire::ByteWriter w(wire::kPairSize);
    wire::writePair(w, wire::RoomMove{userId, room});
    m_tdm.send(code(Msg::msgBreakout137), {w.buffer()});
}

void TBreakoutRooms::enterRoom(std::int32_t room) {
    m_tdm.enterRoom(room);
    RequestRoomMembers(room);
}

void TBreakoutRooms::returnToMainRoom() {
    if (mainRoom() > 0)
        m_tdm.enterRoom(mainRoom());
}

// Sends one move per member record of every room in the tree; for rooms of 3 and 2 members, 5
// moves are sent and 5 is returned.
int TBreakoutRooms::returnAllUsers() {
    if (mainRoom() <= 0)
        return 0;
    int sent = 0;
    for (const BreakoutRoom& r : m_rooms)
        for (const wire::UserRecord& member : r.members) {
            MoveToRoom(member.userId(), mainRoom());
            ++sent;
        }
    return sent;
}

const BreakoutRoom* TBreakoutRooms::findRoom(std::int32_t number) const {
    const auto it = std::find_if(m_rooms.begin(), m_rooms.end(), [&](const auto& r) { return r.number() == number; });
    return it == m_rooms.end() ? nullptr : &*it;
}

BreakoutRoom* TBreakoutRooms::room(std::int32_t number) {
    // The pointer points into m_rooms and goes stale once onRoomList clears it.
    return const_cast<BreakoutRoom*>(std::as_const(*this).findRoom(number));
}

void TBreakoutRooms::onCreated(const protocol::Message& m) {
    // A non-zero status is posted as status text instead of asking for the list again.
    if (m.header.status != 0) {
        m_tdm.post(WM::StatusText, 0, m.header.status);
        return;
    }
    RequestBreakoutRooms();
}

// Every listed room asks for its members through the window-message queue, as the tree always has.
void TBreakoutRooms::onRoomList(const protocol::Message& m) {
    m_listAsked = false;
    if (m.header.status != 0) {
        m_tdm.post(WM::StatusText, 0, m.header.status);
        return;
    }
    auto r = m.payload();
    // Old members go with the rooms; each room's members come back through its own code 135
    // answer.
    m_rooms.clear();
    for (const wire::RoomRecord& record : wire::readRoomRecords(r)) {
        m_rooms.push_back({record, {}});
        // Counted now, so the tree is not taken as complete before the queue has asked.
        ++m_membersAsked;
        m_tdm.post(WM::BreakoutRoomAdded, record.room());
    }
    emit roomsChanged();
}

// Lists of rooms that are not in the tree, and of room 0 or less, are ignored. Only room nodes are looked at, so
// a participant whose user id equals a room number is never taken for that room.
void TBreakoutRooms::onMembers(const protocol::Message& m) {
    // The count is taken back on every answer, even a failed one or one for an unknown room, so
    // each counted request is balanced once.
    m_membersAsked = std::max(0, m_membersAsked - 1);
    if (m.header.status != 0)
        return;
    auto r = m.payload();
    auto list = wire::RoomMembers::read(r);
    BreakoutRoom* target = list.room > 0 ? room(list.room) : nullptr;
    if (!target)
        return;
    target->members = std::move(list.members);
    emit roomsChanged();
}

// Movement notices are for moderators only: the participant leaves its node under the room it left, and the room
// it entered is asked for its members again.
void TBreakoutRooms::onMoved(const protocol::Message& m) {
    if (!m_tdm.moderator())
        return;
    auto r = m.payload();
    const auto change = wire::readPair<wire::RoomChange>(r);
    // The sender's user id goes in wParam and the room left goes in lParam, as onWindowMessage
    // reads them.
    m_tdm.post(WM::BreakoutUserLeft, m.header.userId, change.roomLeft);
    RequestRoomMembers(change.roomEntered);
}

// A recorded instruction moves nobody.
void TBreakoutRooms::onInstruction(const protocol::Message& m) {
    if (m_tdm.playback())
        return;
    auto r = m.payload();
    const auto move = wire::readPair<wire::RoomMove>(r);
    // Only an instruction for the own user into a different room acts; a move into the current
    // room is ignored.
    if (move.userId != m_tdm.ownUserId() || move.room == currentRoom())
        return;
    if (m_tdm.hooks().releaseMicrophone)
        m_tdm.hooks().releaseMicrophone();
    m_tdm.enterRoom(move.room);
}

void TBreakoutRooms::onWindowMessage(WM message, qintptr wParam, qintptr lParam) {
    if (message == WM::BreakoutRoomAdded) {
        // No count here, because onRoomList already counted this request.
        askForMembers(static_cast<std::int32_t>(wParam));
    } else if (message == WM::BreakoutUserLeft) {
        BreakoutRoom* left = room(static_cast<std::int32_t>(lParam));
        if (!left)
            return;
        const auto userId = static_cast<std::int32_t>(wParam);
        // Every record with that user id is removed; when none matched, nothing changes and no
        // signal is sent.
        const auto gone = std::remove_if(left->members.begin(), left->members.end(),
                                         [&](const wire::UserRecord& u) { return u.userId() == userId; });
        if (gone == left->members.end())
            return;
        left->members.erase(gone, left->members.end());
        emit roomsChanged();
    }
}

} // namespace polls
