/*
 * Creates the screen-sharing session on the hub with its view, viewer, control bar, participants
 * window and control banner, then turns the session's signals into changes of the main window and
 * the participant list. The constructor builds everything in its initializer list, installs the
 * sharing view and calls the three connect helpers. updateActions is the one place that works out
 * whether "Screen", "Give Control" and "Deprive" can be used, and it runs again on every
 * share-state, room, role, connection and selection change. While the own share runs, the main
 * window is hidden and the side windows are stacked at the right of the work area by besideBar.
 */
#include "app/SharingWiring.h"

#include "app/MainWindow.h"
#include "appshare/AppShareSession.h"
#include "appshare/ui/AppShareControl.h"
#include "appshare/ui/AppShareViewWindow.h"
#include "appshare/ui/AttendeeSelect.h"
#include "appshare/ui/ControlBanner.h"
#include "appshare/ui/ShareScreenDialog.h"
#include "chat/ui/ChatPanel.h"
#include "platform/screen/InputInjector.h"
#include "platform/screen/ScreenGrabber.h"
#include "protocol/TDM.h"
#include "session/ParticipantModel.h"
#include "session/ui/UserListWindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

namespace app {
namespace {

// Width and height, in pixels, of the participants and chat windows that besideBar places.
constexpr int kSideWindowSize = 300;
// The participants panel's list holder while its list is lent out, and its height when it comes back.
constexpr int kLentHolderHeight = 5;

// The primary screen's available geometry. With no primary screen it is an empty rectangle, and
// besideBar then gives a left edge of -kSideWindowSize.
QRect workArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

// m_session points at a subsystem that tdm owns, not this object. The viewer can take *m_view
// because m_view is declared before m_viewer, and members are initialised in declaration order.
TSharingWiring::TSharingWiring(protocol::TDM& tdm, TfAuloraMain& window, session::ui::TfrmUserList& userList,
                               session::TParticipantModel& model, chat::ui::TChatPanel& chatPanel)
    : m_tdm(tdm), m_window(window), m_userList(userList), m_model(model), m_chatPanel(chatPanel),
      m_session(
          &tdm.addSubsystem<appshare::TAppShareSession>(tdm, platform::screenGrabber(), platform::inputInjector())),
      m_view(std::make_unique<appshare::ui::TSharingView>()),
      m_viewer(std::make_unique<appshare::ui::TfrmAppShareViewWindow>(*m_session, *m_view)),
      m_bar(std::make_unique<appshare::ui::TfrmAppShare_Control>()),
      m_participants(std::make_unique<appshare::ui::TfrmAttendeeSelect>()),
      m_banner(std::make_unique<appshare::ui::TControlBanner>()) {
    // Registers the sharing view under kViewSharing, the key that the viewer handlers switch the
    // main view to.
    window.setViewWidget(kViewSharing, m_view.get());
    connectViewer();
    connectSharer();
    connectControl();
    connect(window.action(MainAction::ShareScreen), &QAction::triggered, this, &TSharingWiring::openDialog);
    connect(m_session, &appshare::TAppShareSession::shareStateChanged, this, &TSharingWiring::updateActions);
    connect(&tdm, &protocol::TDM::roomEnteredChanged, this, &TSharingWiring::updateActions);
    // Only these three bridge messages change what may be shared or controlled. Both message
    // parameters are ignored.
    connect(&tdm.bridge(), &protocol::EventBridge::windowMessage, this, [this](protocol::WM m, qintptr, qintptr) {
        if (m == protocol::WM::RoleChanged || m == protocol::WM::RoomEntered || m == protocol::WM::ConnectionLost)
            updateActions();
    });
    connect(&model, &session::TParticipantModel::selectionChanged, this, &TSharingWiring::updateActions);
    // Sets the starting state, since none of the signals above has fired yet.
    updateActions();
}

// Defaulted here, where the appshare types are complete, so that the unique_ptr members can delete
// them.
TSharingWiring::~TSharingWiring() = default;

void TSharingWiring::connectViewer() {
    auto* s = m_session;
    // A remote share has started: the sharing view becomes the main view and shows the share's
    // title as its header.
    connect(s, &appshare::TAppShareSession::viewerStarted, this, [this](const QString& title) {
        m_window.setMainView(kViewSharing);
        m_window.setViewHeader(kViewSharing, title);
    });
    connect(s, &appshare::TAppShareSession::viewerTitleChanged, this,
            [this](const QString& title) { m_window.setViewHeader(kViewSharing, title); });
    // Goes back to the whiteboard only if the sharing view is still shown, so a view the user
    // switched to in the meantime stays.
    connect(s, &appshare::TAppShareSession::viewerStopped, this, [this] {
        if (m_window.mainView() == kViewSharing)
            m_window.setMainView(kViewWhiteboard);
    });
    // Marks for user ids the model does not know are dropped.
    connect(s, &appshare::TAppShareSession::shareMarkChanged, this, [this](std::int32_t user, int mark) {
        if (session::TUserNode* entry = m_model.findParticipant(user))
            entry->setAppShareStatus(mark);
    });
}

void TSharingWiring::connectSharer() {
    auto* s = m_session;
    // The own share has started: the floating control bar takes the hidden main window's place,
    // and the participants window gets its control buttons.
    connect(s, &appshare::TAppShareSession::sharerStarted, this, [this] {
        m_window.hide();
        m_bar->ShowControlBar();
        m_participants->setControlButtonsVisible(true);
        updateActions();
    });
    // Undoes what sharerStarted set up. The empty name clears the control banner.
    connect(s, &appshare::TAppShareSession::sharerStopped, this, [this] {
        m_participants->close();
        m_participants->setControlButtonsVisible(false);
        m_bar->CloseControlBar();
        m_banner->showController({});
        // Shown again without its first-show start-up, which runs once per program.
        m_window.show();
        updateActions();
    });
    // Closing the participants window emits its closed signal, whose handler gives the
    // participants holder its full height back.
    connect(m_bar.get(), &appshare::ui::TfrmAppShare_Control::stopClicked, this, [this] {
        m_participants->close();
        m_session->StopSharing();
    });
    connect(m_bar.get(), &appshare::ui::TfrmAppShare_Control::usersClicked, this, &TSharingWiring::toggleParticipants);
    connect(m_bar.get(), &appshare::ui::TfrmAppShare_Control::chatClicked, this, &TSharingWiring::openChat);
    connect(m_bar.get(), &appshare::ui::TfrmAppShare_Control::auloraClicked, this, &TSharingWiring::toggleMainWindow);
}

void TSharingWiring::connectControl() {
    // Shows who controls the own share. Not sharing, or user 0, clears the banner. Otherwise it
    // shows the participant's display name, or the bare id when the model has no record.
    connect(m_session, &appshare::TAppShareSession::controllerChanged, this, [this](std::int32_t user) {
        if (!m_session->sharing() || user == 0) {
            m_banner->showController({});
            return;
        }
        const auto* record = m_model.findParticipantRecord(user);
        m_banner->showController(record ? QString::fromStdString(record->displayName()) : QString::number(user));
    });
    // Take back revokes control from whoever the session reports as controller at the moment of
    // the click.
    connect(m_banner.get(), &appshare::ui::TControlBanner::takeBackClicked, this,
            [this] { m_session->GiveControl(m_session->controller(), false); });
    // Acts on the model's current selection. With nothing selected, a click does nothing.
    auto giveSelected = [this](bool give) {
        if (const session::TUserNode* entry = m_model.selected())
            giveControl(entry->uid(), give);
    };
    connect(m_participants.get(), &appshare::ui::TfrmAttendeeSelect::giveControlClicked, this,
            [giveSelected] { giveSelected(true); });
    connect(m_participants.get(), &appshare::ui::TfrmAttendeeSelect::depriveClicked, this,
            [giveSelected] { giveSelected(false); });
    // Lifts the height limit that toggleParticipants set when it lent the list out.
    connect(m_participants.get(), &appshare::ui::TfrmAttendeeSelect::closed, this,
            [this] { m_window.participantsHolder()->setMaximumHeight(QWIDGETSIZE_MAX); });
}

void TSharingWiring::giveControl(std::int32_t userId, bool give) {
    m_session->GiveControl(userId, give);
}

// "Screen" works while the own user may share; "Give Control" and "Deprive" while the own share runs and someone
// else is selected.
void TSharingWiring::updateActions() {
    m_window.action(MainAction::ShareScreen)->setEnabled(m_session->mayShare());
    const session::TUserNode* selected = m_model.selected();
    // Selecting the own user counts the same as selecting no one.
    const bool other = selected && selected->uid() != m_tdm.ownUserId();
    for (auto command :
         {session::ui::TUserCommand::GiveRemoteControl, session::ui::TUserCommand::DepriveRemoteControl}) {
        QAction* a = m_userList.action(command);
        // Outside an own share, both commands are hidden, not only disabled.
        a->setVisible(m_session->sharing());
        a->setEnabled(m_session->sharing() && other);
    }
    m_participants->setControlButtonsEnabled(m_session->sharing() && other);
}

void TSharingWiring::openDialog() {
    // Checked again here, whatever the action's enabled state.
    if (!m_session->mayShare())
        return;
    // The dialog is created on first use and then kept. Its connections are made only at creation,
    // so reopening it does not add them twice.
    if (!m_dialog) {
        m_dialog = std::make_unique<appshare::ui::TfrmNewAppShareSettings>(platform::screenGrabber(),
                                                                           m_tdm.settings().AppShare_QualityLevel);
        connect(m_dialog.get(), &appshare::ui::TfrmNewAppShareSettings::qualityChanged, this, [this](int level) {
            // The new level goes into the in-memory settings and is also written to the store at
            // once.
            m_tdm.settings().AppShare_QualityLevel = level;
            protocol::writeSettingNow(m_tdm.store(), QStringLiteral("AppShare_QualityLevel"), level);
        });
        // The dialog's start request goes straight to the session's StartSharing.
        connect(m_dialog.get(), &appshare::ui::TfrmNewAppShareSettings::startRequested, m_session,
                &appshare::TAppShareSession::StartSharing);
    }
    // The sharer's id and name are set on every open, not only when the dialog is created.
    m_dialog->setSharer(m_tdm.ownUserId(), m_tdm.ownUser().fullName());
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

// Hidden or null windows are skipped. Example: the bar's bottom is y=39 and a visible chat
// window's frame bottom is y=339, so top becomes 340. On a work area from x=0 that is 1920 wide,
// the result is (1620, 340, 300, 300).
QRect TSharingWiring::besideBar(std::initializer_list<const QWidget*> above) const {
    int top = m_bar->geometry().bottom() + 1;
    for (const QWidget* w : above)
        if (w && w->isVisible())
            top = std::max(top, w->frameGeometry().bottom() + 1);
    const QRect area = workArea();
    return QRect(area.left() + area.width() - kSideWindowSize, top, kSideWindowSize, kSideWindowSize);
}

void TSharingWiring::toggleParticipants() {
    // Read before toggle changes the window's visibility.
    const bool opening = !m_participants->isVisible();
    const QWidget* chat = m_chatPanel.inSeparateWindow() ? m_chatPanel.window() : nullptr;
    // Placed below a separate chat window when there is one, else just below the bar.
    m_participants->toggle(&m_userList, besideBar({chat}));
    // Opening takes the list out of the main window's holder, which shrinks to kLentHolderHeight
    // until the participants window emits closed.
    if (opening)
        m_window.participantsHolder()->setMaximumHeight(kLentHolderHeight);
}

void TSharingWiring::openChat() {
    m_chatPanel.openSeparateWindow();
    // When the chat stays inside the main window, nothing is moved. Otherwise the chat window goes
    // below the participants window if that is visible, else just below the bar.
    if (QWidget* chatWindow = m_chatPanel.window(); chatWindow != &m_window)
        chatWindow->setGeometry(besideBar({m_participants.get()}));
}

void TSharingWiring::toggleMainWindow() {
    // Hiding the main window also shows the bar in place. Showing it raises the main window as
    // well.
    if (m_window.isVisible()) {
        m_window.hide();
        m_bar->showInPlace();
        return;
    }
    m_window.show();
    m_window.raise();
}

} // namespace app
