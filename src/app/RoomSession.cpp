#include "app/RoomSession.h"

#include "app/MainWindow.h"
#include "app/SettingsWiring.h"
#include "app/SharingWiring.h"
#include "app/VideoWiring.h"
#include "app/WebTourWiring.h"
#include "audio/AudioSession.h"
#include "audio/PushToTalk.h"
#include "audio/ui/AudioControls.h"
#include "audio/ui/AudioPanel.h"
#include "audio/ui/AudioTest.h"
#include "audio/ui/PushToTalkKeys.h"
#include "audio/ui/RemoteAudioControl.h"
#include "chat/ChatSession.h"
#include "chat/ui/ChatPanel.h"
#include "chat/ui/NoteEditor.h"
#include "chat/ui/NotesList.h"
#include "chat/ui/PostIt.h"
#include "documents/Documents.h"
#include "documents/Presentations.h"
#include "documents/ui/DocumentWindows.h"
#include "documents/ui/TransferStatus.h"
#include "platform/KeyboardHook.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/ToneGenerator.h"
#include "polls/BreakoutRooms.h"
#include "polls/PollSession.h"
#include "polls/ui/FavouritePollsMenu.h"
#include "polls/ui/PollWindows.h"
#include "protocol/TDM.h"
#include "protocol/ui/WelcomeWindow.h"
#include "recording/Playback.h"
#include "recording/RecorderControl.h"
#include "recording/ui/PlayerWindow.h"
#include "recording/ui/RecordingPanel.h"
#include "session/Participants.h"
#include "session/PictureFetcher.h"
#include "session/RoomView.h"
#include "session/ui/SessionIcons.h"
#include "session/ui/UserControlWindow.h"
#include "session/ui/UserListWindow.h"
#include "ui/LevelSlider.h"
#include "ui/MessageBox.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/ActivePaintBox.h"
#include "whiteboard/ui/XBoardWindow.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

using app::MainAction;
using session::ui::TUserCommand;

namespace {

// The chat windows ask their questions through the program's message box.
chat::AskFn askWith(QWidget* parent) {
    return [parent](protocol::BoxKind kind, const QString& text, unsigned buttons) {
        return ui::messageBox(text, kind, buttons, parent);
    };
}

} // namespace

TRoomSession::TRoomSession(protocol::TDM& tdm, app::TfAuloraMain& window)
    : m_tdm(tdm), m_window(window), m_pictures(std::make_unique<session::TPictureFetcher>(tdm)) {
    tdm.hooks().beep = [](int hz, int ms) { platform::toneGenerator().beep(hz, ms); };
    createParticipants();
    createChat();
    createAudio();
    createBoards();
    createSharing();
    createPolls();
    createRecording();
    createVideo();
    createDocuments();
    createSettings();
    connectActions();
    createWelcome();
}

// The welcome page and the moderator tips of a room entry.
void TRoomSession::createWelcome() {
    m_welcome = std::make_unique<protocol::ui::TfrmWelcome>(m_tdm.folders().temp, m_tdm.proxySettings(), &m_window);
    connect(&m_tdm, &protocol::TDM::welcomePage, this,
            [this](const QString& address) { m_welcome->showWelcome(address, m_window.roomAreaRect()); });
    connect(&m_tdm, &protocol::TDM::moderatorTips, this, [this](const QString& address) {
        m_welcome->showTips(address, m_window.roomAreaRect(), m_tdm.settings().ShowModeratorTips);
    });
    connect(m_welcome.get(), &protocol::ui::TfrmWelcome::showTipsChanged, this,
            [this](bool on) { m_tdm.settings().ShowModeratorTips = on; });
    // The room is usually entered before the main window first shows, and showing raises the main window: the
    // page must stay on top of it (a window manager keeps it there; without one nothing else does).
    connect(&m_window, &app::TfAuloraMain::firstShown, m_welcome.get(), [this] {
        if (m_welcome->isVisible())
            m_welcome->raise();
    });
}

void TRoomSession::createSettings() {
    app::TSettingsWiring::Session parts;
    parts.audio = m_audio;
    parts.boards = [this] { return m_boardWindow ? m_boardWindow->collection() : nullptr; };
    parts.runAudioTest = [this] { runAudioWizard(); };
    parts.testWebcam = [this](const QString& camera) { m_video->testWebcam(camera); };
    parts.webcamSending = [this] { return m_video->webcamSending(); };
    m_settings = std::make_unique<app::TSettingsWiring>(m_tdm, m_window, std::move(parts));
    auto open = [this](session::SettingsPage page) { return [this, page] { m_settings->show(page, false); }; };
    connect(m_video.get(), &TVideoWiring::settingsWanted, this, open(session::SettingsPage::Video));
    if (m_recordingPanel) {
        m_recordingPanel->setSettingsAvailable(true);
        connect(m_recordingPanel.get(), &recording::ui::TRecordingPanel::settingsRequested, this,
                open(session::SettingsPage::Recorder));
    }
    QAction* pushToTalk = m_audioControls->action(audio::ui::AudioAction::PushToTalkMode);
    pushToTalk->setEnabled(true);
    connect(pushToTalk, &QAction::triggered, this, open(session::SettingsPage::Audio));
}

bool TRoomSession::showSettings(session::SettingsPage page, bool locked) {
    return m_settings->show(page, locked);
}

void TRoomSession::createSharing() {
    m_sharing =
        std::make_unique<app::TSharingWiring>(m_tdm, m_window, *m_userList, m_participants->model(), *m_chatPanel);
}

void TRoomSession::createVideo() {
    m_video = std::make_unique<TVideoWiring>(m_tdm, m_window, *m_participants, *m_userList, m_icons);
}

void TRoomSession::createBoards() {
    for (const auto& [number, cursor] : m_tdm.cursors())
        whiteboard::ui::TActivePaintBox::SetNamedCursor(number, cursor);
    m_boardWindow.reset(whiteboard::ui::addBoardWindow(m_tdm));
    m_window.setViewWidget(app::kViewWhiteboard, m_boardWindow.get());
    connect(m_boardWindow.get(), &whiteboard::ui::TfrmXBoard::viewTitleChanged, &m_window,
            [this](const QString& title) { m_window.setViewHeader(app::kViewWhiteboard, title); });
    // Switching back to the boards puts the plain caption up; the scale goes back on it.
    connect(&m_window, &app::TfAuloraMain::mainViewChanged, this, [this](int view) {
        if (view == app::kViewWhiteboard && m_boardWindow && !m_boardWindow->viewTitle().isEmpty())
            m_window.setViewHeader(app::kViewWhiteboard, m_boardWindow->viewTitle());
    });
}

TRoomSession::~TRoomSession() = default;

void TRoomSession::createRecording() {
    if (!m_tdm.playback()) {
        m_recorder = &m_tdm.addSubsystem<recording::TRecorderControl>(m_tdm);
        m_recordingPanel = std::make_unique<recording::ui::TRecordingPanel>(*m_recorder, m_tdm.bridge());
        m_window.setRecorderTool(m_recordingPanel.get());
        connect(&m_window, &app::TfAuloraMain::recordingRequested, m_recorder,
                &recording::TRecorderControl::startRecording);
        // The tool follows the own role: a moderator promoted in a room that allows recording gets it.
        connect(&m_tdm, &protocol::TDM::ownRoleChanged, this, [this](bool moderator) {
            emit m_tdm.recorderToolVisible(moderator && m_tdm.room().recordingAllowed());
        });
        return;
    }
    m_playback = &m_tdm.addSubsystem<recording::TPlayback>(m_tdm);
    m_player = std::make_unique<recording::ui::TfrmPlayer>(*m_playback, platform::audioBackend(),
                                                           m_tdm.settings().AudioOutDeviceID);
    if (auto* boards = m_boardWindow ? m_boardWindow->collection() : nullptr)
        boards->SetReadOnly(true);
    connect(m_playback, &recording::TPlayback::started, &m_window, &app::TfAuloraMain::enterPlaybackLayout);
    connect(m_player.get(), &recording::ui::TfrmPlayer::fullScreenToggled, &m_window,
            &app::TfAuloraMain::setPlaybackFullScreen);
    connect(&m_window, &app::TfAuloraMain::firstShown, m_playback, &recording::TPlayback::startFromCommandLine);
}

void TRoomSession::createParticipants() {
    m_participants = &m_tdm.addSubsystem<session::TParticipants>(m_tdm);
    m_roomView = &m_tdm.addSubsystem<session::TRoomView>(m_tdm);
    session::ui::addSessionIcons(m_icons);
    m_userList = std::make_unique<session::ui::TfrmUserList>(m_participants->model(), m_icons);
    m_userList->setPicturesFolder(m_tdm.folders().userPictures);
    m_window.setParticipantList(m_userList.get(), &m_participants->model());
    m_profile = std::make_unique<session::ui::TfrmUserControl>(&m_window);

    connect(m_userList.get(), &session::ui::TfrmUserList::userCommand, this,
            [this](TUserCommand c, session::TUserNode* e) { runUserCommand(static_cast<int>(c), e); });
    connect(m_userList.get(), &session::ui::TfrmUserList::pictureWanted, this, [this](std::int32_t id) {
        m_pictures->fetchPicture(id, m_userList.get(), [this](std::int32_t user, bool ok) {
            m_tdm.post(protocol::WM::PictureLoaded, user, ok ? 0 : 1);
        });
    });
    connect(m_userList->lvUsers(), &session::ui::TAuloraUserList::mikeImageClicked, m_participants,
            &session::TParticipants::microphoneImageClicked);
    connect(&m_tdm.bridge(), &protocol::EventBridge::windowMessage, this, [this](protocol::WM m, qintptr w, qintptr l) {
        if (m != protocol::WM::PictureLoaded || l != 0)
            return;
        if (session::TUserNode* e = m_participants->model().findParticipant(static_cast<std::int32_t>(w)))
            m_userList->loadPicture(e);
    });
    connect(m_participants, &session::TParticipants::micButtonStateChanged, &m_window,
            [this](session::MicButtonState s) { m_window.setMicButton(static_cast<int>(s)); });
    connect(m_participants, &session::TParticipants::participantsHeaderChanged, &m_window,
            &app::TfAuloraMain::updateParticipantsHeader);
    auto moderatorActions = [this](bool visible) {
        for (TUserCommand c :
             {TUserCommand::GiveMicrophone, TUserCommand::DepriveMicrophone, TUserCommand::RemoteAudioControl,
              TUserCommand::AllowBoards, TUserCommand::DenyBoards, TUserCommand::Kick, TUserCommand::Promote})
            m_userList->action(c)->setVisible(visible);
        m_window.action(MainAction::ClearMotions)->setVisible(visible);
        if (m_notesList)
            m_notesList->setModerator(visible);
    };
    connect(m_participants, &session::TParticipants::moderationActionsVisible, this, moderatorActions);
    moderatorActions(false);
    connect(m_roomView, &session::TRoomView::viewChanged, &m_window, &app::TfAuloraMain::setMainView);
    connect(&m_window, &app::TfAuloraMain::mainViewChosen, m_roomView, &session::TRoomView::chooseView);
    connectListMenu();
}

// The main window's participants menu: the own profile, the list's orders (the one chosen last is checked) and
// the expand and collapse commands.
void TRoomSession::connectListMenu() {
    session::TParticipantModel* model = &m_participants->model();
    auto on = [this](MainAction a, auto fn) { connect(m_window.action(a), &QAction::triggered, this, fn); };
    on(MainAction::SortModeratorsOnTop, [model] { model->sortEntries(session::TSortMode::ModeratorsOnTop); });
    on(MainAction::SortByName, [model] { model->sortEntries(session::TSortMode::ByName); });
    on(MainAction::SortByHandNumber, [model] { model->sortEntries(session::TSortMode::ByHandNumber); });
    on(MainAction::ExpandAll, [model] { model->expandAll(); });
    on(MainAction::CollapseAll, [model] { model->collapseAll(); });
    QAction* profile = m_window.action(MainAction::ViewMyProfile);
    profile->setEnabled(false);
    on(MainAction::ViewMyProfile, [this] { showProfile(m_tdm.ownUserId()); });
    // The own profile needs the own entry, which a room entry brings; a recording has no own user.
    connect(&m_tdm, &protocol::TDM::roomEnteredChanged, profile,
            [this, profile](bool entered) { profile->setEnabled(entered && !m_tdm.playback()); });
}

void TRoomSession::createChat() {
    m_chat = &m_tdm.addSubsystem<chat::TChatSession>(m_tdm);
    m_chatPanel = std::make_unique<chat::ui::TChatPanel>(m_chat->chat());
    m_notesList = std::make_unique<chat::ui::TNotesList>(m_chat->chat());
    m_chatPanel->setAsk(askWith(&m_window));
    m_notesList->setAsk(askWith(&m_window));
    m_window.setChatPanel(m_chatPanel.get());
    m_window.setNotesList(m_notesList.get());
    m_notesList->setModerator(m_tdm.moderator());
    // The notes switch governs the private note of the user menu as it governs "Post a note" (not in playback).
    connect(&m_tdm.bridge(), &protocol::EventBridge::windowMessage, this, [this](protocol::WM m, qintptr w, qintptr) {
        if (m == protocol::WM::NotesSwitch && !m_tdm.playback())
            m_userList->action(TUserCommand::SendNote)->setEnabled(w == 0);
    });
    m_postIts = std::make_unique<chat::ui::TPostItBoard>(m_tdm.settings(), [this] { return m_tdm.playback(); });
    m_postIts->onDoNotPopup = [this](bool on) {
        m_tdm.settings().NoPopUpsOnPostIt = on;
        m_tdm.settings().DonPopUpChatMessages = on;
    };
    auto separate = std::make_shared<bool>(false);
    connect(m_chatPanel.get(), &chat::ui::TChatPanel::separateWindowChanged, this,
            [separate](bool s) { *separate = s; });
    m_chat->isChatInSeparateWindow = [separate] { return *separate; };
    m_chat->isChatVisible = [this] { return m_window.chatPageVisible(); };
    m_chat->chatPopup = [this](const QString& text, const QString& label) { m_postIts->ShowChatPopup(text, label); };
    m_chat->notePopup = [this](const QString& label, const QString& text, const QTime& time) {
        m_postIts->ShowNotePopup(label, text, time);
    };
}

void TRoomSession::createAudio() {
    m_audio = &m_tdm.addSubsystem<audio::TAudioSession>(m_tdm);
    connect(m_window.action(MainAction::ReconnectAudio), &QAction::triggered, m_audio,
            [this] { m_audio->RestoreVoiceChannel(); });
    m_audioControls = std::make_unique<audio::ui::TAudioControls>(*m_audio, *m_window.audioPanel(),
                                                                  *m_window.menu(app::MainMenu::Audio),
                                                                  m_window.action(MainAction::ReconnectAudio));
    createRemoteAudioControl();
    createPushToTalk();
    QAction* wizard = m_audioControls->action(audio::ui::AudioAction::AudioSetupWizard);
    wizard->setEnabled(!m_tdm.playback());
    connect(wizard, &QAction::triggered, this, &TRoomSession::runAudioWizard);
    // "Audio Setup" asks first; it sits in the File menu, the wizard itself in the Audio menu.
    QMenu* file = m_window.menu(app::MainMenu::File);
    file->insertAction(file->actions().value(0), m_audioControls->action(audio::ui::AudioAction::AudioSetup));
}

// The room sees the user as away in the audio test (2) while the wizard has the devices; the voice channel is
// stopped meanwhile and restored afterwards.
void TRoomSession::runAudioWizard() {
    if (m_tdm.playback())
        return;
    try {
        m_participants->setAway(2);
        if (m_participants->own().microphoneOn)
            m_participants->toggleSpeak();
        m_audio->StopVoiceChannel();
        {
            audio::ui::TfrmAudioTest wizard(m_tdm, m_audio->levels(), &m_window);
            // Not while the settings dialog is the one that opened the wizard.
            wizard.setSensitivityAvailable(m_settings && !m_settings->dialogOpen());
            connect(&wizard, &audio::ui::TfrmAudioTest::sensitivityRequested, this,
                    [this] { m_settings->show(session::SettingsPage::Silence, true); });
            wizard.exec();
        }
        m_audio->finishAudioSetup();
        m_participants->setAway(0);
        m_window.setMicButton(
            int(m_participants->own().maySpeak ? session::MicButtonState::Muted : session::MicButtonState::Disabled));
    } catch (const std::exception&) {
        ui::messageBox(QStringLiteral("Unable to launch the Audio Setup Wizard."), protocol::BoxKind::Error,
                       protocol::OK, &m_window);
    }
}

// The hook reports from its own thread; its keys join the window messages like every other notice.
void TRoomSession::createPushToTalk() {
    m_pushToTalk = std::make_unique<audio::TPushToTalk>(m_tdm);
    connect(m_pushToTalk.get(), &audio::TPushToTalk::pressed, m_participants,
            &session::TParticipants::pushToTalkPressed);
    connect(m_pushToTalk.get(), &audio::TPushToTalk::released, m_participants,
            &session::TParticipants::pushToTalkReleased);
    new audio::ui::TPushToTalkKeys(*m_pushToTalk, m_window);
    QAction* mode = m_audioControls->action(audio::ui::AudioAction::PushToTalkMode);
    connect(m_pushToTalk.get(), &audio::TPushToTalk::modeChanged, mode, &QAction::setText);
    connect(m_window.menu(app::MainMenu::Audio), &QMenu::aboutToShow, mode,
            [this, mode] { mode->setText(m_pushToTalk->modeText()); });

    m_keyboardHook = platform::installKeyboardHook({m_tdm.folders().program, m_tdm.settings().PushToTalkKey},
                                                   [&bridge = m_tdm.bridge()](int virtualKey, std::int32_t keyData) {
                                                       bridge.post(protocol::WM::PushToTalkKey, virtualKey, keyData);
                                                   });
    auto follow = [this] {
        m_pushToTalk->setHookState(m_keyboardHook && m_keyboardHook->active(),
                                   m_keyboardHook ? m_keyboardHook->description() : QString());
    };
    if (m_keyboardHook)
        connect(m_keyboardHook.get(), &platform::KeyboardHook::activeChanged, this, follow);
    follow();
}

void TRoomSession::createRemoteAudioControl() {
    m_remoteAudio = std::make_unique<audio::ui::TfrmRemoteAudioControl>(m_audio->remote(), &m_window);
    QAction* remote = m_audioControls->action(audio::ui::AudioAction::RemoteAudioControl);
    // Moderators, on a participant other than themselves.
    auto update = [this, remote] {
        const session::TUserNode* selected = m_participants->model().selected();
        remote->setEnabled(m_tdm.moderator() && selected && selected->uid() != m_tdm.ownUserId());
    };
    connect(&m_participants->model(), &session::TParticipantModel::selectionChanged, remote, update);
    connect(m_participants, &session::TParticipants::moderationActionsVisible, remote, update);
    connect(remote, &QAction::triggered, this, [this] { openRemoteAudioControl(m_participants->model().selected()); });
}

void TRoomSession::openRemoteAudioControl(session::TUserNode* entry) {
    if (entry && m_tdm.moderator() && entry->uid() != m_tdm.ownUserId())
        m_remoteAudio->open(entry->uid(), entry->userName());
}

void TRoomSession::createPolls() {
    m_polls = &m_tdm.addSubsystem<polls::TPollSession>(m_tdm);
    m_breakout = &m_tdm.addSubsystem<polls::TBreakoutRooms>(m_tdm);
    m_pollWindows =
        std::make_unique<polls::ui::TPollWindows>(*m_polls, *m_breakout, m_tdm.store(), m_tdm.prompt(), &m_window);
    m_window.menu(app::MainMenu::Session)
        ->insertMenu(m_window.action(MainAction::PollResults), m_pollWindows->favouritesMenu());
    auto on = [this](MainAction a, auto fn) { connect(m_window.action(a), &QAction::triggered, this, fn); };
    on(MainAction::CheckConnectivity, [this] { m_polls->checkConnectivity(); });
    on(MainAction::BeepUsers, [this] { m_polls->beepUsers(); });
    on(MainAction::Polling, [this] { m_pollWindows->runPollDialog(); });
    on(MainAction::PollResults, [this] { m_pollWindows->showResults(); });
    on(MainAction::BreakoutRooms, [this] { m_pollWindows->showBreakoutRooms(); });
    connect(&m_tdm, &protocol::TDM::moderatorOnlyActions, this, &TRoomSession::updatePollActions);
    connect(m_breakout, &polls::TBreakoutRooms::availabilityChanged, this, &TRoomSession::updatePollActions);
    updatePollActions();
}

void TRoomSession::updatePollActions() {
    const bool moderator = m_tdm.moderator();
    for (MainAction a :
         {MainAction::CheckConnectivity, MainAction::BeepUsers, MainAction::Polling, MainAction::PollResults})
        m_window.action(a)->setVisible(moderator);
    m_pollWindows->favouritesMenu()->menuAction()->setVisible(moderator);
    QAction* breakout = m_window.action(MainAction::BreakoutRooms);
    breakout->setVisible(m_breakout->available());
    breakout->setEnabled(moderator && !m_tdm.playback());
    // A menu whose every item is hidden is hidden too.
    QMenu* participants = m_window.menu(app::MainMenu::Participants);
    const auto items = participants->actions();
    participants->menuAction()->setVisible(
        std::any_of(items.begin(), items.end(), [](const QAction* a) { return a->isVisible(); }));
}

void TRoomSession::createDocuments() {
    m_documents = &m_tdm.addSubsystem<documents::TDocuments>(m_tdm);
    m_presentations = &m_tdm.addSubsystem<documents::TPresentations>(*m_documents);
    m_documentWindows = std::make_unique<documents::ui::TDocumentWindows>(*m_documents, *m_presentations, &m_window);
    m_window.statusBar()->addPermanentWidget(m_documentWindows->transferStatus());
    // The whiteboard window's presentation navigation follows the open presentation and launches its pages.
    auto* navigation = m_boardWindow->propertyBar();
    connect(m_presentations, &documents::TPresentations::openChanged, navigation, [this, navigation] {
        const auto& open = m_presentations->openPresentation();
        navigation->setPresentation(m_presentations->presentationTitle(), open ? open->pageCount : 0,
                                    open ? open->currentPage : 0);
    });
    connect(m_boardWindow.get(), &whiteboard::ui::TfrmXBoard::slideChosen, m_presentations,
            &documents::TPresentations::LaunchPage);

    auto on = [this](MainAction a, auto fn) { connect(m_window.action(a), &QAction::triggered, this, fn); };
    on(MainAction::FileTransfer, [this] { m_documentWindows->showLibrary(); });
    on(MainAction::ShareDocs, [this] {
        m_documentWindows->showPresentations();
        m_window.setMainView(app::kViewWhiteboard);
        m_roomView->chooseView(app::kViewWhiteboard);
    });
    m_webTour = std::make_unique<app::TWebTourWiring>(m_tdm, m_window, *m_documents);
    connect(&m_tdm, &protocol::TDM::moderatorOnlyActions, this, &TRoomSession::updateDocumentActions);
    connect(&m_tdm, &protocol::TDM::ownRoleChanged, this, &TRoomSession::updateDocumentActions);
    updateDocumentActions();
}

void TRoomSession::updateDocumentActions() {
    const bool allowed = m_documents->hasLibraryRights() && !m_tdm.playback();
    for (MainAction a : {MainAction::FileTransfer, MainAction::ShareDocs})
        m_window.action(a)->setEnabled(allowed);
    m_webTour->updateActions();
}

void TRoomSession::connectActions() {
    auto on = [this](MainAction a, auto fn) { connect(m_window.action(a), &QAction::triggered, this, fn); };
    QAction* speak = m_window.action(MainAction::Speak);
    speak->setEnabled(false);
    on(MainAction::Speak, [this] { m_participants->toggleSpeak(); });
    connect(m_participants, &session::TParticipants::speakActionChanged, speak, [speak](bool enabled, bool checked) {
        const QSignalBlocker block(speak);
        speak->setEnabled(enabled);
        speak->setChecked(checked);
    });
    const std::pair<MainAction, session::TMotion> motions[] = {
        {MainAction::RaiseHand, session::TMotion::Hand},
        {MainAction::Applause, session::TMotion::Clap},
        {MainAction::Smile, session::TMotion::Smile},
        {MainAction::PositiveAnswer, session::TMotion::Positive},
        {MainAction::NegativeAnswer, session::TMotion::Negative}};
    for (auto [action, motion] : motions)
        on(action, [this, motion = motion] { m_participants->toggleMotion(motion); });
    // Asking for the microphone makes sense only while the own user may not speak.
    QAction* requestMicrophone = m_window.action(MainAction::RequestMicrophone);
    requestMicrophone->setEnabled(false);
    connect(m_participants, &session::TParticipants::speakActionChanged, requestMicrophone,
            [this, requestMicrophone](bool maySpeak, bool) {
                requestMicrophone->setEnabled(!maySpeak && m_tdm.roomEntered());
            });
    on(MainAction::RequestMicrophone, [this] {
        if (!m_participants->own().maySpeak)
            m_participants->sendRequest(0, session::MicrophoneRequest);
    });
    // Asking for a camera likewise only while the own user may not broadcast one.
    QAction* requestWebcam = m_window.action(MainAction::RequestWebCam);
    const auto updateWebcamRequest = [this, requestWebcam] {
        requestWebcam->setEnabled(m_tdm.roomEntered() && !m_participants->own().webcamAllowed);
    };
    connect(m_participants, &session::TParticipants::ownPermissionsChanged, requestWebcam, updateWebcamRequest);
    connect(&m_tdm, &protocol::TDM::roomEnteredChanged, requestWebcam, updateWebcamRequest);
    updateWebcamRequest();
    on(MainAction::RequestWebCam, [this] {
        if (!m_participants->own().webcamAllowed)
            m_participants->sendRequest(0, session::WebcamRequest);
    });
    on(MainAction::ClearMotions, [this] { m_participants->clearMotions(); });
    connect(m_window.action(MainAction::StepOut), &QAction::toggled, this,
            [this](bool away) { m_participants->setAway(away ? 1 : 0); });
}

void TRoomSession::runUserCommand(int command, session::TUserNode* entry) {
    if (!entry)
        return;
    const std::int32_t id = entry->uid();
    const bool other = id != m_tdm.ownUserId();
    switch (static_cast<TUserCommand>(command)) {
    case TUserCommand::ShowProfile:
        showProfile(id);
        break;
    case TUserCommand::SendNote:
        chat::ui::composeNote(m_chat->chat(), id, askWith(&m_window), &m_window);
        break;
    case TUserCommand::Promote:
        if (other)
            m_participants->setRole(id, entry->record().roleValue() < 1000 ? 1000 : 0);
        break;
    case TUserCommand::GiveMicrophone:
    case TUserCommand::DepriveMicrophone:
        if (other)
            m_participants->setMicrophone(id, static_cast<TUserCommand>(command) == TUserCommand::GiveMicrophone);
        break;
    case TUserCommand::AllowBoards:
    case TUserCommand::DenyBoards:
        if (other)
            m_participants->setBoards(id, static_cast<TUserCommand>(command) == TUserCommand::AllowBoards);
        break;
    case TUserCommand::Kick: {
        if (!other)
            break;
        bool ok = false;
        const QString reason =
            QInputDialog::getText(&m_window, QStringLiteral("Kick Reason"),
                                  QStringLiteral("Enter a reason for removing this user from the session:"),
                                  QLineEdit::Normal, QString(), &ok);
        if (ok)
            m_participants->kick(id, reason);
        break;
    }
    case TUserCommand::GiveRemoteControl:
    case TUserCommand::DepriveRemoteControl:
        if (other)
            m_sharing->giveControl(id, static_cast<TUserCommand>(command) == TUserCommand::GiveRemoteControl);
        break;
    case TUserCommand::ViewWebCam:
        m_video->viewWebcam(entry);
        break;
    case TUserCommand::RemoteAudioControl:
        openRemoteAudioControl(entry);
        break;
    }
}

void TRoomSession::showProfile(std::int32_t userId) {
    session::TUserNode* entry = m_participants->model().findParticipant(userId);
    if (!entry)
        return;
    entry->setExpanded(true);
    const QPoint at = m_window.mapToGlobal(QPoint(m_window.leftColumn()->width() + 8, 130));
    m_profile->showProfile(*entry, at);
    m_pictures->fetchPicture(userId, m_profile.get(), [this](std::int32_t user, bool ok) {
        if (ok && m_profile->userId() == user)
            m_profile->setPicture(m_pictures->picturePath(user));
        m_tdm.post(protocol::WM::PictureLoaded, user, ok ? 0 : 1);
    });
}
