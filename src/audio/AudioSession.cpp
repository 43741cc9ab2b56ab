/*
 * Ties the session's voice channel to the protocol hub. The constructor registers handlers for the
 * room codec and talker limit messages, follows the microphone gain window message and installs
 * the hub's start, stop and transmit hooks. Every start and stop goes through StartVoiceChannel
 * and StopVoiceChannel, which build the channel configuration from the settings and the room, then
 * recompute the microphone failure state. A forced codec change arms a single-shot timer.
 * RestoreVoiceChannel, run by that timer or after the setup wizard, gives back a held microphone,
 * restarts the channel and then either reports success in chat or asks the user how to recover.
 */
#include "audio/AudioSession.h"

#include "audio/WaitCursor.h"
#include "protocol/MessageCatalogue.h"
#include "wire/Text.h"

#include <QCoreApplication>

namespace audio {

namespace {

using protocol::Msg;
using protocol::WM;

// Takes the rest of the payload from where its reader starts, as one span for the receive helpers.
std::span<const std::uint8_t> payloadOf(const protocol::Message& m) {
    wire::ByteReader r = m.payload();
    return r.bytes(r.remaining());
}

} // namespace

TAudioSession::TAudioSession(protocol::TDM& tdm, std::shared_ptr<platform::AudioBackend> backend)
    : m_tdm(tdm), m_backend(std::move(backend)), m_levels(tdm, m_backend), m_remote(tdm, *this) {
    // Each codec change restarts the timer, so a burst of changes leads to a single restore once
    // no change has come in for the interval.
    m_tmrCodecRestore.setSingleShot(true);
    m_tmrCodecRestore.setInterval(kCodecChangeRestoreDelayMs);
    connect(&m_tmrCodecRestore, &QTimer::timeout, this, [this] { RestoreVoiceChannel(); });

    auto& d = m_tdm.dispatcher();
    d.registerHandler(code(Msg::msgAudioSettings124), [this](const protocol::Message& m) { onCodecIndex(m); });
    d.registerHandler(code(Msg::msgAudioSettings125), [this](const protocol::Message& m) { onTalkerLimit(m); });

    connect(&m_tdm.bridge(), &protocol::EventBridge::windowMessage, this, [this](WM m, qintptr, qintptr lParam) {
        if (m == WM::MicGainStep)
            m_levels.applyGainStep(int(lParam));
    });

    auto& hooks = m_tdm.hooks();
    hooks.startVoice = [this] { return startAfterRoomEntry(); };
    hooks.stopVoice = [this] { StopVoiceChannel(); };
    hooks.setTransmitting = [this](bool on) { setTransmitting(on); };
}

TAudioSession::~TAudioSession() {
    connect(&m_tdm.bridge(), &protocol::EventBridge::windowMessage, this, [this](WM m, qintptr, qintptr lParam) {
        if (m == WM::MicGainStep)
            m_levels.applyGainStep(int(lParam));
    });

    auto& hooks = m_tdm.hooks();
    // The hooks capture this object, so they are cleared before it goes away.
    hooks.startVoice = nullptr;
    hooks.stopVoice = nullptr;
    hooks.setTransmitting = nullptr;
    StopVoiceChannel();
}

TVoiceChannelConfig sessionChannelConfig(protocol::TDM& tdm, std::int32_t codecIndex) {
    TVoiceChannelConfig c;
    c.host = tdm.vcrClient().host();
    c.port = tdm.vcrClient().port();
    c.proxy = tdm.proxySettings();
    c.userId = tdm.ownUserId();
    c.password = wire::utf8ToCp1252(tdm.signInPassword().toStdString());
    c.room = tdm.ownRoom();
    c.codecIndex = codecIndex;
    return c;
}

TVoiceChannelConfig TAudioSession::channelConfig(std::int32_t codecIndex) const {
    const protocol::Settings& s = m_tdm.settings();
    TVoiceChannelConfig c = sessionChannelConfig(m_tdm, codecIndex);
    c.talkerLimit = talkerLimit();
    c.playbackBufferCount = playbackBufferCount();
    c.captureDivisor = m_captureDivisor;
    c.audioInDeviceId = s.AudioInDeviceID;
    c.audioOutDeviceId = s.AudioOutDeviceID;
    c.suppressSilence = !s.DoNotSuppressSilence;
    c.silenceThreshold = s.SilenceSuppressionLevel;
    c.autoAdjust = s.AutomaticMicAdjustment;
    c.backend = m_backend;
    return c;
}

TVoiceDelegate TAudioSession::delegate() {
    TVoiceDelegate d;
    // The lambdas capture the hub by reference and this object, so the delegate must not outlive
    // the session.
    d.post = [&tdm = m_tdm](WM message, qintptr wParam, qintptr lParam) { tdm.post(message, wParam, lParam); };
    d.checkVersion = [&tdm = m_tdm](net::TcpClient& c, std::uint32_t marker) {
        return tdm.checkVersion(c, marker, true);
    };
    // Unreadable levels read as 0, as the disabled sliders show them.
    d.refreshLevelControls = [this] {
        m_levels.RefreshLevelControls();
        const protocol::Settings& s = m_tdm.settings();
        return TStoredLevels{s.StoredWavVolume, s.StoredMicVolume};
    };
    return d;
}

int TAudioSession::StartVoiceChannel(std::int32_t codecIndex) {
    const int code = audio::StartVoiceChannel(m_voice, channelConfig(codecIndex), delegate());
    channelChanged();
    return code;
}

void TAudioSession::StopVoiceChannel() {
    audio::StopVoiceChannel(m_voice);
    channelChanged();
}

void TAudioSession::channelChanged() {
    // std::exchange stores the new state and returns the old one, and the signal fires only on a
    // real change. For example, a channel whose capture failed to open turns the state from false
    // to true.
    if (std::exchange(m_microphoneFailed, microphoneFailed()) != m_microphoneFailed)
        emit microphoneFailedChanged(m_microphoneFailed);
}

int TAudioSession::startAfterRoomEntry() {
    const wire::RoomRecord& room = m_tdm.room();
    // A room value of zero or below leaves the current buffer count or divisor as it is.
    if (room.playbackBufferCount() > 0)
        setPlaybackBufferCount(room.playbackBufferCount());
    if (room.captureDivisor() > 0)
        m_captureDivisor = room.captureDivisor();
    return StartVoiceChannel(codecIndex());
}

void TAudioSession::finishAudioSetup() {
    TWaitCursor wait;
    m_levels.RefreshLevelControls();
    protocol::saveSettings(m_tdm.store(), m_tdm.settings());
    RestoreVoiceChannel();
}

void TAudioSession::applySilenceSettings() {
    if (!m_voice)
        return;
    const protocol::Settings& s = m_tdm.settings();
    m_voice->SetSuppressSilence(!s.DoNotSuppressSilence);
    m_voice->SetSilenceThreshold(s.SilenceSuppressionLevel);
    m_voice->SetAutoAdjust(s.AutomaticMicAdjustment);
}

void TAudioSession::setTransmitting(bool on) {
    if (m_voice)
        m_voice->SetTransmitting(on ? 1 : 0);
}

// What the checked "Speak" action does when run: transmission off, the microphone given back.
void TAudioSession::releaseSpeak() {
    setTransmitting(false);
    m_tdm.send(code(Msg::msgMicRelease));
    m_tdm.ownPermissions().microphoneOn = false;
}

int TAudioSession::RestoreVoiceChannel() {
    TWaitCursor wait;
    // A held microphone is given back and its permission cleared before the restart, so the
    // restarted channel begins without transmitting.
    if (m_tdm.ownPermissions().microphoneOn)
        releaseSpeak();
    StopVoiceChannel();
    const int code = StartVoiceChannel(codecIndex());
    if (code != 0) {
        // Sent, not posted: the main window must show the state before the question below.
        emit m_tdm.bridge().windowMessage(WM::AudioDisconnected, static_cast<int>(VoiceStatus::RestoreFailed), 0);
        askAfterFailedRestore(code);
    } else if (m_tdm.hooks().addSystemChatLine) {
        m_tdm.hooks().addSystemChatLine(QCoreApplication::translate("Messages", "System"),
                                        QCoreApplication::translate("Messages", kAudioConnectedLine),
                                        protocol::kColourGrey);
    }
    return code;
}

void TAudioSession::askAfterFailedRestore(int code) {
    using protocol::BoxKind;
    auto& prompt = m_tdm.prompt();
    // There are three outcomes. Any failure other than a failed connect offers a full reconnect,
    // posting the connection loss first. A failed connect while a loss reason is set offers a
    // reconnect. Otherwise the user is only told to try again.
    if (code != kVoiceConnectFailed) {
        if (prompt.messageBox(QString::fromLatin1(kRestoreOrReconnectText), BoxKind::Error,
                              protocol::Yes | protocol::No) == protocol::Yes) {
            m_tdm.post(WM::ConnectionLost, static_cast<int>(protocol::LossReason::AudioRestore));
            m_tdm.reconnect();
        }
    } else if (m_tdm.lossReason() != 0) {
        if (prompt.messageBox(QString::fromLatin1(kRestoreConnectionLostText), BoxKind::Error,
                              protocol::Yes | protocol::No) == protocol::Yes)
            m_tdm.reconnect();
    } else {
        prompt.messageBox(QString::fromLatin1(kRestoreTryAgainText), BoxKind::Error, protocol::OK);
    }
}

// Only sends the request. The room record and the channel change here only through onCodecIndex,
// when a code 124 message arrives.
void TAudioSession::SetCodecIndex(std::int32_t codecIndex) {
    m_tdm.sendI32(code(Msg::msgAudioSettings124), codecIndex);
}

void TAudioSession::SetTalkerLimit(std::int32_t count) {
    m_tdm.sendI32(code(Msg::msgAudioSettings125), clampTalkerLimit(count));
}

void TAudioSession::onCodecIndex(const protocol::Message& m) {
    const CodecIndexChange change = receiveCodecIndex(m.header, payloadOf(m), m_tdm.ownUserId());
    switch (change.kind) {
    case CodecIndexChange::Kind::None:
        return;
    case CodecIndexChange::Kind::Refused:
        // A refusal goes to the main window with its status, and the room keeps its codec.
        m_tdm.post(WM::AudioSettingsRefused, change.status);
        return;
    case CodecIndexChange::Kind::Changed:
        break;
    }
    // The room record is updated before the restore timer starts, so the restarted channel reads
    // the new codec through codecIndex().
    m_tdm.room().setCodecIndex(change.codecIndex);
    if (m_tdm.hooks().addSystemChatLine)
        m_tdm.hooks().addSystemChatLine(QString::fromLatin1(kCodecChangeChatTitle),
                                        QString::fromLatin1(kCodecChangeChatLine), protocol::kColourMaroon);
    // A recording being played back has no voice connection to restore.
    if (!m_tdm.playback())
        m_tmrCodecRestore.start();
}

void TAudioSession::onTalkerLimit(const protocol::Message& m) {
    m_tdm.room().setTalkerLimit(receiveTalkerLimit(payloadOf(m)));
}

} // namespace audio
