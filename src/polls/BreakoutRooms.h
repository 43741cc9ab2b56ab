#pragma once
// TBreakoutRooms: the breakout rooms of a session as a moderator sees them, and the instruction every client
// follows. Keeps the tree of rooms and their members from the server's lists (codes 134, 135) and movement
// notices (136), sends the requests (133-135, 137), remembers whether breakout rooms are available (140), and
// moves the own user when told to (137): the microphone goes back first, then a normal room entry.
// Main thread only.

#include "protocol/TDM.h"
#include "wire/PollRecords.h"

#include <QObject>
#include <QString>

#include <vector>

namespace polls {

/// A room of the tree: its record, and one user record per member.
struct BreakoutRoom {
    wire::RoomRecord record;
    std::vector<wire::UserRecord> members;

    std::int32_t number() const { return record.room(); }
    /// "#12: Group A".
    QString caption() const;
};

class TBreakoutRooms : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    explicit TBreakoutRooms(protocol::TDM& tdm);

    // --- requests; nothing while the connection is down
    /// An empty name lets the server name it.
    void CreateBreakoutRoom(const QString& name);
    void RequestBreakoutRooms();
    void RequestRoomMembers(std::int32_t room);
    void MoveToRoom(std::int32_t userId, std::int32_t room);

    // --- the window's commands
    /// "Enter the Selected Room": the normal room entry, then its members.
    void enterRoom(std::int32_t room);
    /// "Return to The Main Room"; nothing while no main room is known.
    void returnToMainRoom();
    /// "Return All Users to The Main Room": one move per participant of the tree; returns how many were sent.
    int returnAllUsers();

    /// The last answer to code 140.
    bool available() const { return m_available; }
    const std::vector<BreakoutRoom>& rooms() const { return m_rooms; }
    const BreakoutRoom* findRoom(std::int32_t room) const;
    /// The room the own user is in now, and the one breakout rooms return to.
    std::int32_t currentRoom() const { return m_tdm.room().room(); }
    std::int32_t mainRoom() const { return m_tdm.mainRoom(); }
    /// True while a room list or a member list asked for has not arrived.
    bool waitingForLists() const { return m_listAsked || m_membersAsked > 0; }

signals:
    /// The tree changed: rebuild what shows it.
    void roomsChanged();
    void availabilityChanged(bool available);

private:
    void registerHandlers();
    void onWindowMessage(protocol::WM message, qintptr wParam, qintptr lParam);
    void onCreated(const protocol::Message& m);
    void onRoomList(const protocol::Message& m);
    void onMembers(const protocol::Message& m);
    void onMoved(const protocol::Message& m);
    void onInstruction(const protocol::Message& m);
    BreakoutRoom* room(std::int32_t number);
    /// Sends code 135 for a request already counted.
    void askForMembers(std::int32_t room);

    protocol::TDM& m_tdm;
    std::vector<BreakoutRoom> m_rooms;
    bool m_available = false;
    bool m_listAsked = false;
    int m_membersAsked = 0;
};

} // namespace polls
