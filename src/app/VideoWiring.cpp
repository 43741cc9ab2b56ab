/*
 * Connects the video subsystem and its windows to the main window's webcam actions, the
 * participant list and the bridge's webcam messages. The constructor adds the session on the hub
 * and creates the video windows over it. It then re-works the two actions' enabled state whenever
 * the selection, the own permissions or the running state change. A webcam message carries the
 * user id as its first parameter and a second parameter of 1 for started, anything else for
 * stopped. onWebcamNotice turns it into the participant's camera mark, a chat line when enabled
 * and, for other users, an on-screen notice.
 */
#include "app/VideoWiring.h"

#include "app/MainWindow.h"
#include "platform/camera/Camera.h"
#include "protocol/TDM.h"
#include "session/Participants.h"
#include "session/ui/AuloraUserList.h"
#include "session/ui/SessionIcons.h"
#include "session/ui/UserListWindow.h"
#include "ui/NavigationPane.h"
#include "ui/NoticePanel.h"
#include "video/VideoSession.h"
#include "video/ui/VideoWindows.h"
#include "video/ui/WebCamPreview.h"

#include <QAction>
#include <QApplication>

using app::MainAction;

TVideoWiring::TVideoWiring(protocol::TDM& tdm, app::TfAuloraMain& window, session::TParticipants& participants,
                           session::ui::TfrmUserList& userList, const session::ui::TImageList& icons)
    : m_tdm(tdm), m_window(window), m_participants(participants), m_icons(icons) {
    // The session belongs to tdm; only a pointer to it is kept here.
    m_session = &tdm.addSubsystem<video::TVideoSession>(tdm);
    m_windows = std::make_unique<video::ui::TVideoWindows>(tdm, *m_session, &window);
    connectActions();
    // Clicking the red camera of a broadcasting participant opens the video.
    connect(userList.lvUsers(), &session::ui::TAuloraUserList::camImageClicked, this,
            [this](session::TUserNode* entry) {
                // Only a broadcasting camera opens the video. Clicks on other camera states, or on
                // no entry, do nothing.
                if (entry && entry->cameraStatus() == session::TCameraStatus::csBroadcast)
                    viewWebcam(entry);
            });
    connect(&m_participants.model(), &session::TParticipantModel::selectionChanged, this,
            &TVideoWiring::refreshActions);
    connect(&m_participants, &session::TParticipants::ownPermissionsChanged, this, &TVideoWiring::refreshActions);
    connect(m_session, &video::TVideoSession::videoRunningChanged, this, &TVideoWiring::refreshActions);
    connect(m_windows.get(), &video::ui::TVideoWindows::settingsRequested, this, &TVideoWiring::settingsWanted);
    // Every message other than Webcam is ignored.
    connect(&tdm.bridge(), &protocol::EventBridge::windowMessage, this, [this](protocol::WM m, qintptr w, qintptr l) {
        if (m == protocol::WM::Webcam)
            onWebcamNotice(std::int32_t(w), l == 1);
    });
    // Sets the starting state, since none of the signals above has fired yet.
    refreshActions();
}

// Before the session's subsystems go: the windows hold connections of the session.
TVideoWiring::~TVideoWiring() {
    m_windows.reset();
}

void TVideoWiring::connectActions() {
    connect(m_window.action(MainAction::Webcam), &QAction::triggered, this, [this] {
        // mayStartWebcam is checked again at click time, not only through the action's enabled
        // state.
        if (m_windows->mayStartWebcam())
            m_windows->startWebcam();
    });
    connect(m_window.action(MainAction::ViewWebCam), &QAction::triggered, this,
            [this] { viewWebcam(m_participants.model().selected()); });
    connect(m_window.action(MainAction::VideoSettings), &QAction::triggered, this, &TVideoWiring::settingsWanted);
}

void TVideoWiring::refreshActions() {
    m_window.action(MainAction::Webcam)->setEnabled(m_windows->mayStartWebcam());
    const session::TUserNode* selected = m_participants.model().selected();
    // The view action needs a selected participant who is not the own user.
    m_window.action(MainAction::ViewWebCam)->setEnabled(selected && selected->uid() != m_tdm.ownUserId());
}

void TVideoWiring::viewWebcam(const session::TUserNode* entry) {
    if (entry && entry->uid() != m_tdm.ownUserId())
        m_windows->viewWebcam(entry->uid(), entry->userName());
}

bool TVideoWiring::webcamSending() const {
    return m_session->videoRunning();
}

// A child of the modal settings dialog, so the dialog does not block it.
void TVideoWiring::testWebcam(const QString& camera) {
    QWidget* over = QApplication::activeModalWidget();
    // Falls back to the main window when no modal window is open. No pointer is kept; the parent
    // widget owns the preview.
    auto* preview = new video::ui::TfrmWebCamPreview(platform::cameraBackend(), over ? over : &m_window);
    preview->show();
    preview->preview(camera);
}

void TVideoWiring::onWebcamNotice(std::int32_t userId, bool started) {
    // Notices for user ids the model does not know are dropped.
    session::TUserNode* entry = m_participants.model().findParticipant(userId);
    if (!entry)
        return;
    const QString name = entry->userName();
    // A chat line needs both the setting that keeps system messages in chat and an installed
    // addSystemChatLine hook. Without the hook, it is never called.
    const bool lines = !m_tdm.settings().HideSystemMessagesInChat && m_tdm.hooks().addSystemChatLine;
    if (!started) {
        // On stop, the mark falls back to granted if the participant may still use a webcam, else
        // to none.
        entry->setCameraStatus(entry->mayUseWebcam() ? session::TCameraStatus::csGranted
                                                     : session::TCameraStatus::csNone);
        if (lines)
            m_tdm.hooks().addSystemChatLine(QStringLiteral("System"), name + QStringLiteral(" - webcam stopped."),
                                            protocol::kColourGrey);
        return;
    }
    entry->setCameraStatus(session::TCameraStatus::csBroadcast);
    if (lines)
        m_tdm.hooks().addSystemChatLine(QStringLiteral("System"),
                                        name + QStringLiteral(" started a webcam. To watch the user's video stream "
                                                              "click on the red camera image next to the user's name."),
                                        protocol::kColourGrey);
    // The own user gets the chat line but no notice.
    if (userId != m_tdm.ownUserId())
        ui::TNoticePanel::showNotice(name + QStringLiteral(" started a webcam"),
                                     QStringLiteral("Click the small red cam next to the name to watch the stream."),
                                     m_icons.pixmap(session::ui::icons::kCamBroadcast, m_window.devicePixelRatioF()),
                                     ui::TNoticePanel::defaultPosition(*m_window.navigationPane()));
}
