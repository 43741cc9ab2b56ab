/*
 * Runs a client session: it owns the settings store and loaded settings, the connection client
 * with its reader and writer threads, and timers for keep-alive and for ending a session that
 * stays lost. The constructor wires the timers and the event bridge and runs the start-up steps;
 * the destructor saves settings and tears everything down. Reader and writer failures and a failed
 * heartbeat post ConnectionLost, which reaches onConnectionLost through handleWindowMessage. A new
 * loss starts the kill timer, and a reconnect or a reason of 0 stops it. Outgoing messages pass
 * through sendWithRoom.
 */
#include "protocol/TDM.h"

#include "platform/ShellIntegration.h"
#include "protocol/DesktopRegistration.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/ReaderThread.h"
#include "protocol/StatusTexts.h"
#include "protocol/WriterThread.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QThread>

namespace protocol {
namespace {

// Every 30 s the heartbeat sends a keep-alive, or reports a KeepAlive loss once the client is no
// longer connected.
constexpr int kHeartBeatMs = 30000;
// Ten minutes, single-shot: a loss not repaired within that time makes the session ask to close.
constexpr int kKillSessionMs = 600000;

// Cursor i+1 in m_cursors comes from entry i, so the keys run 1 to 9; a file that does not load
// leaves its key absent.
const char* const kCursorFiles[] = {"pencil.cur",    "eraser.cur",          "pen_i.cur",
                                    "line.cur",      "ellipse.cur",         "ellipsefilled.cur",
                                    "rectangle.cur", "rectangleFilled.cur", "Brush.cur"};

// Runs one start-up or shutdown step; a failing step is skipped without a word.
template <class F>
void guarded(F&& step) {
    // Every exception is swallowed, so a failing step leaves its values at their defaults and the
    // next step still runs.
    try {
        step();
    } catch (...) {
    }
}

} // namespace

TDM::TDM(Options options, UserPrompt& prompt, EventBridge& bridge, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_prompt(prompt), m_bridge(bridge) {
    m_tmrHeartBeat.setInterval(kHeartBeatMs);
    m_tmrKillSession.setInterval(kKillSessionMs);
    m_tmrKillSession.setSingleShot(true);
    connect(&m_tmrHeartBeat, &QTimer::timeout, this, [this] {
        if (!connected()) {
            post(WM::ConnectionLost, static_cast<int>(LossReason::KeepAlive));
            return;
        }
        send(code(Msg::msgKeepAlive));
    });
    connect(&m_tmrKillSession, &QTimer::timeout, this, [this] { emit closeRequested(false); });
    connect(&m_bridge, &EventBridge::windowMessage, this, &TDM::handleWindowMessage);
    m_vcrClient.setStatusCallback([this](const std::string& text) {
        const QString line = serverStatusLine(m_vcrClient, text);
        runOnMain(this, [this, line] { emit serverPanelChanged(line); });
    });
    prepare();
    registerOwnHandlers();
}

// The start-up steps, each guarded on its own.
void TDM::prepare() {
    // Created outside guarded because every later step uses the store; a failure here leaves the
    // constructor by exception.
    m_store = std::make_unique<SettingsStore>(m_options.settings);
    guarded([&] {
        // Read from the machine-wide scope; a missing value reads as -1 and is clamped to 0.
        m_settings.DebugLevel =
            std::max(0, m_store->readSetting(kSettingsKey, "DebugLevel", SettingKind::Integer, false).toInt());
    });
    guarded([&] {
        const QString program = QFileInfo(m_options.executablePath).absolutePath() + u'/';
        for (int i = 0; i < 9; ++i) {
            const QString file = program + QStringLiteral("Cursors/") + QString::fromLatin1(kCursorFiles[i]);
            QPixmap pixmap(file);
            if (!pixmap.isNull())
                m_cursors.emplace(i + 1, QCursor(pixmap));
        }
    });
    guarded([&] {
        writeSettingNow(*m_store, "Version", QString::fromLatin1(kProductVersion));
        writeSettingNow(*m_store, "VersionDate", QString::fromLatin1(kReleaseDate));
    });
    // Prepared before the settings load, which takes m_folders.base as its program folder.
    guarded([&] { m_folders = WorkingFolders::prepare(m_options.executablePath, m_options.dataFolder); });
    guarded([&] {
        m_startup = classifyArgument(m_options.arguments.value(0));
        m_playback = m_startup.mode == StartMode::LocalRecording || m_startup.mode == StartMode::RecordingLink;
    });
    guarded([&] { writeSettingNow(*m_store, "InstallPath", QFileInfo(m_options.executablePath).absoluteFilePath()); });
    guarded([&] {
        m_settings = loadSettings(*m_store, m_folders.base);
        setMakerContacts({m_settings.MakerWebAddress.toStdString(), m_settings.SupportEMail.toStdString()});
        // No writer exists yet, so this only sets the speed and the computed limit, and nothing is
        // sent.
        applyConnectionSpeed(m_settings.ConnectionSpeedBytesPerSec, false);
    });
    if (m_options.registerShell && platform::isInstalledProgram(m_options.executablePath))
        guarded([&] { registerProgram(m_options.executablePath); });
    guarded([&] { writeVersionIni(m_folders.base); });
}

TDM::~TDM() {
    // Settings are saved first, while the store and values are still intact; the threads are
    // stopped before the client is disconnected and released.
    guarded([&] { saveSettings(*m_store, m_settings); });
    // Emptied and, since nothing will use it again, removed rather than made anew.
    guarded([&] { m_folders.removeTemp(); });
    guarded([&] { teardownSession(); });
    guarded([&] {
        QThread::msleep(200);
        m_vcrClient.disconnect();
    });
    m_subsystems.clear();
    guarded([&] { net::releaseIOHandler(m_vcrClient); });
}

net::ProxySettings TDM::proxySettings() const {
    net::ProxySettings p;
    p.useProxy = m_settings.UseProxy;
    p.socksVersion = m_settings.SocksVersion;
    p.host = m_settings.ProxyHost.toStdString();
    p.port = m_settings.ProxyPort;
    p.authentication = m_settings.ProxyAuthentication;
    // User name and password are copied only when authentication is on; otherwise they stay empty.
    if (p.authentication) {
        p.userName = m_settings.ProxyUserName.toStdString();
        p.password = m_settings.ProxyPassword.toStdString();
    }
    return p;
}

bool TDM::connected() const {
    return m_vcrClient.connected();
}

void TDM::sendWithRoom(std::uint16_t command, std::int16_t room,
                       std::initializer_list<std::span<const std::uint8_t>> parts) {
    // Drops the message without a word when disconnected or without a writer, which is the case in
    // playback.
    if (!connected() || !m_writer)
        return;
    auto header = wire::buildHeader(command, ownUserId(), room);
    std::size_t length = 0;
    for (auto p : parts)
        length += p.size();
    // The header carries the total body length: 4 for sendI32, 8 for the speed announcement.
    header.length = static_cast<std::int32_t>(length);
    const wire::Bytes headerBytes = header.bytes();
    // The writer stays locked over the header and every part, so another sender cannot slip bytes
    // between them.
    std::lock_guard<TVCRWriterThread> lock(*m_writer);
    m_writer->append(headerBytes);
    for (auto p : parts)
        m_writer->append(p);
}

void TDM::send(std::uint16_t command, std::initializer_list<std::span<const std::uint8_t>> parts) {
    sendWithRoom(command, ownRoom(), parts);
}

void TDM::sendI32(std::uint16_t command, std::int32_t value) {
    wire::ByteWriter w(4);
    w.i32(value);
    send(command, {w.buffer()});
}

void TDM::applyConnectionSpeed(int speedBytesPerSec, bool announce) {
    m_connectionSpeed = speedBytesPerSec;
    m_outgoingLimit = rateLimitForSpeed(speedBytesPerSec);
    if (m_writer)
        m_writer->setRateLimit(m_outgoingLimit);
    if (announce) {
        wire::ByteWriter w(8);
        w.i32(speedBytesPerSec);
        // Body order: the speed, then the outgoing limit derived from it.
        w.i32(m_outgoingLimit);
        send(code(Msg::msgConnectionSpeed), {w.buffer()});
    }
}

void TDM::startReader() {
    m_reader = std::make_unique<TReaderThread>(
        m_vcrClient,
        [this](const wire::MessageHeader& h, std::shared_ptr<const wire::Bytes> f) {
            m_dispatcher.dispatch(h, std::move(f));
        },
        [this] { post(WM::ConnectionLost, static_cast<int>(LossReason::Reader)); }, m_options.frameSilenceMs);
    m_reader->start();
    // The heartbeat runs only while a reader exists; teardownSession stops it.
    m_tmrHeartBeat.start();
}

void TDM::stopReader() {
    if (!m_reader)
        return;
    m_reader->stop();
    m_reader.reset();
}

// Nothing is ever sent in playback: the only way out on the main connection refuses to exist there.
void TDM::startWriter() {
    if (m_playback)
        throw std::logic_error("no writer in playback");
    m_writer = std::make_unique<TVCRWriterThread>(m_vcrClient, m_settings.ConnectionSpeedBytesPerSec, [this] {
        post(WM::ConnectionLost, static_cast<int>(LossReason::Writer));
    });
    m_writer->start();
}

void TDM::stopWriter() {
    m_writer.reset();
}

void TDM::teardownSession() {
    // Stopped first so no tick sends a keep-alive or reports a loss while the threads go away.
    m_tmrHeartBeat.stop();
    if (m_hooks.stopVoice)
        m_hooks.stopVoice();
    stopReader();
    stopWriter();
}

void TDM::enterPlaybackDisplay() {
    m_own = {};
    m_roomEntered = false;
    m_lossReason = 0;
    emit roomEnteredChanged(false);
    m_prompt.showProgress(QCoreApplication::translate("Messages", "Starting communication services"));
    emit titleChanged(QCoreApplication::translate("Messages", "Playback mode"));
    emit serverPanelChanged(QCoreApplication::translate("Messages", " Server: Local"));
    emit roomPanelChanged(QCoreApplication::translate("Messages", " Room: Not selected"));
    m_prompt.hideProgress();
}

void TDM::onConnectionLost(int reason) {
    // Only the first loss counts as new: later losses just update the reason, a playback session
    // never gets one, and reason 0 records a repair.
    const bool isNew = m_lossReason == 0 && !m_playback && reason > 0;
    m_lossReason = reason;
    // A repaired loss (a later successful room entry) must not let the kill timer end the session.
    if (reason == 0)
        m_tmrKillSession.stop();
    emit resetConnectionVisible(m_lossReason != 0 && !m_playback);
    // Example: a reader failure with no earlier loss adds the red chat line with its ErrID, calls
    // beep(700, 30), starts the kill timer and stops voice and the video windows.
    if (isNew) {
        if (m_hooks.addSystemChatLine)
            m_hooks.addSystemChatLine(
                QString(),
                QCoreApplication::translate("Messages", "Your connection to the server was lost. Please try to "
                                                        "reconnect using the \"Reset Connection\" button at the "
                                                        "bottom of the window. [ErrID:%1]")
                    .arg(reason),
                kColourRed);
        emit refreshRequested();
        if (m_hooks.beep)
            m_hooks.beep(700, 30);
        m_tmrKillSession.start();
        if (m_hooks.stopVoice)
            m_hooks.stopVoice();
        if (m_hooks.closeVideoWindows)
            m_hooks.closeVideoWindows();
    }
    // Sharing is stopped on every call, including a repair with reason 0.
    if (m_hooks.stopSharing)
        m_hooks.stopSharing();
}

void TDM::reconnect() {
    if (m_playback)
        return;
    // Busy, not waiting: the progress window's Cancel stays clickable.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_tmrKillSession.stop();
    // Taken before teardown so the same room is entered again after a fresh login.
    const int room = m_ownUser.room();
    bool restored = false;
    guarded([&] {
        teardownSession();
        if (m_hooks.clearWhiteboards)
            m_hooks.clearWhiteboards();
        // restored is set only when login succeeds and nothing throws; an exception inside is
        // swallowed and counts as a failure.
        if (connectAndLogin()) {
            send(code(Msg::msgClientHello));
            enterRoom(room);
            restored = true;
        }
    });
    QGuiApplication::restoreOverrideCursor();
    if (restored)
        return;
    // The session stays open but disconnected: the loss stays on record (with the button to try again), and the
    // kill-session timer runs again as after any loss.
    if (m_lossReason == 0)
        onConnectionLost(static_cast<int>(LossReason::Reader));
    else
        m_tmrKillSession.start();
}

void TDM::noticeActivity() {
    if (m_settings.FlashOnActions && !m_playback)
        post(WM::Flash, 1);
}

void TDM::applyOwnRole(bool moderator) {
    emit ownRoleChanged(moderator);
    // The recorder tool needs both the moderator role and a room that allows recording.
    emit recorderToolVisible(moderator && m_room.recordingAllowed());
    emit moderatorOnlyActions(moderator);
}

void TDM::handleWindowMessage(WM message, qintptr wParam, qintptr lParam) {
    switch (message) {
    case WM::ConnectionLost:
        onConnectionLost(static_cast<int>(wParam));
        break;
    case WM::RoomList:
        onRoomListMessage(static_cast<int>(wParam));
        break;
    case WM::RoomEntered:
        onRoomEnteredMessage(static_cast<int>(wParam));
        break;
    case WM::StatusText:
        // Status text codes arrive in lParam; the other messages carry their value in wParam, and
        // unknown messages are ignored.
        m_prompt.messageBox(statusMessage(static_cast<int>(lParam)), BoxKind::Information, OK);
        break;
    default:
        break;
    }
}

} // namespace protocol
