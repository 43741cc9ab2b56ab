#pragma once
// TSharingWiring: screen sharing put into the program. It creates the sharing session on the hub and its
// windows (the viewer in the sharing view, the "Share Screen" dialog, the sharer's control bar, the
// participants window, the remote-control banner), and connects them to the main window, the participant list
// and the chat panel. Wiring only; the behaviour lives in appshare and appshare/ui. Main thread.

#include <QObject>

#include <memory>

namespace protocol {
class TDM;
}
namespace session {
class TParticipantModel;
namespace ui {
class TfrmUserList;
}
} // namespace session
namespace chat::ui {
class TChatPanel;
}
namespace appshare {
class TAppShareSession;
namespace ui {
class TControlBanner;
class TfrmAppShareViewWindow;
class TfrmAppShare_Control;
class TfrmAttendeeSelect;
class TfrmNewAppShareSettings;
class TSharingView;
} // namespace ui
} // namespace appshare

namespace app {

class TfAuloraMain;

class TSharingWiring : public QObject {
    Q_OBJECT
public:
    TSharingWiring(protocol::TDM& tdm, TfAuloraMain& window, session::ui::TfrmUserList& userList,
                   session::TParticipantModel& model, chat::ui::TChatPanel& chatPanel);
    ~TSharingWiring() override;

    appshare::TAppShareSession& session() { return *m_session; }
    /// The participant list's "Give Control" and "Deprive" for one participant.
    void giveControl(std::int32_t userId, bool give);

private:
    void connectViewer();
    void connectSharer();
    void connectControl();
    void openDialog();
    void updateActions();
    void toggleParticipants();
    void openChat();
    void toggleMainWindow();
    /// Just below the lowest of the bar and the given windows that are visible, at the right of the work area.
    QRect besideBar(std::initializer_list<const QWidget*> above) const;

    protocol::TDM& m_tdm;
    TfAuloraMain& m_window;
    session::ui::TfrmUserList& m_userList;
    session::TParticipantModel& m_model;
    chat::ui::TChatPanel& m_chatPanel;
    appshare::TAppShareSession* m_session;
    std::unique_ptr<appshare::ui::TSharingView> m_view;
    std::unique_ptr<appshare::ui::TfrmAppShareViewWindow> m_viewer;
    std::unique_ptr<appshare::ui::TfrmNewAppShareSettings> m_dialog;
    std::unique_ptr<appshare::ui::TfrmAppShare_Control> m_bar;
    std::unique_ptr<appshare::ui::TfrmAttendeeSelect> m_participants;
    std::unique_ptr<appshare::ui::TControlBanner> m_banner;
};

} // namespace app
