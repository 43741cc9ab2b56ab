#pragma once
// TfrmUserList: the "Attendees List" window that holds the participant list control and its entry menu. The
// main window embeds it; the hub connects the menu's commands. Main thread only.

#include "session/ui/AuloraUserList.h"

#include <QWidget>

#include <array>

class QAction;
class QMenu;

namespace session::ui {

class TImageList;

/// The entry menu's commands, in menu order.
enum class TUserCommand : int {
    ShowProfile,
    SendNote,
    ViewWebCam,
    Promote,
    GiveRemoteControl,
    DepriveRemoteControl,
    GiveMicrophone,
    DepriveMicrophone,
    RemoteAudioControl,
    AllowBoards,
    DenyBoards,
    Kick,
};
inline constexpr int kUserCommandCount = int(TUserCommand::Kick) + 1;

class TfrmUserList : public QWidget {
    Q_OBJECT
public:
    TfrmUserList(TParticipantModel& model, const TImageList& imageList, QWidget* parent = nullptr);

    TAuloraUserList* lvUsers() const { return m_lvUsers; }
    QMenu* pmUsers() const { return m_pmUsers; }
    /// The menu action of a command, for showing or hiding by the own rights.
    QAction* action(TUserCommand command) const { return m_actions[std::size_t(command)]; }

    /// The user pictures folder, where downloaded pictures are saved as <id>.jpg.
    void setPicturesFolder(const QString& folder) { m_picturesFolder = folder; }
    /// Loads <id>.jpg into the entry; on failure the entry shows "noface.jpg". False when not loaded.
    bool loadPicture(TUserNode* entry);

signals:
    /// A menu command was chosen for the selected entry.
    void userCommand(session::ui::TUserCommand command, session::TUserNode* entry);
    /// An entry was expanded and its picture is not in the pictures folder (never in playback).
    void pictureWanted(std::int32_t userId);

private:
    QString picturePath(std::int32_t userId) const;
    void onItemExpand(TUserNode* entry, bool expanded);
    void updatePromoteCaption();

    TParticipantModel& m_model;
    TAuloraUserList* m_lvUsers;
    QMenu* m_pmUsers;
    std::array<QAction*, kUserCommandCount> m_actions{};
    QString m_picturesFolder;
};

} // namespace session::ui
