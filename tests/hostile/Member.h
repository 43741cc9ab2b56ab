#pragma once
// A client core in the demo room with the parts a session's faults touch: participants, chat and voice (WAV
// files instead of sound devices), and the window messages it posted.

#include "audio/AudioSession.h"
#include "audio/AudioSignals.h"
#include "chat/ChatSession.h"
#include "platform/audio/FileAudio.h"
#include "platform/audio/WavFile.h"
#include "session/Participants.h"
#include "support/SessionClient.h"

#include <QTemporaryDir>
#include <QTextDocument>

#include <vector>

namespace hostile {

/// A begun frame may stall this long in these tests before the client gives the connection up.
inline constexpr int kTestFrameSilenceMs = 3000;

/// Devices whose microphone says a 700 Hz tone again and again (a WAV file written into the folder); nullptr
/// when the file cannot be written.
inline std::shared_ptr<platform::AudioBackend> speakingTone(const QTemporaryDir& folder) {
    const std::string tone = folder.filePath(QStringLiteral("tone.wav")).toStdString();
    if (!platform::writeWavFile(tone, {{16000, 1, 16}, audiotest::toBytes(audiotest::sine(16000, 700, 1.0))}))
        return nullptr;
    return platform::makeFileAudioBackend({.captureFile = tone, .loopCapture = true, .paceFactor = 0.1});
}

struct Member {
    /// backend: the voice's devices; by default it hears nothing and plays into no file.
    explicit Member(const QString& link, std::shared_ptr<platform::AudioBackend> backend =
                                             platform::makeFileAudioBackend({.paceFactor = 0.01}))
        : client(link, kTestFrameSilenceMs),
          participants(client.tdm().addSubsystem<session::TParticipants>(client.tdm())),
          chat(client.tdm().addSubsystem<chat::TChatSession>(client.tdm())),
          audio(client.tdm().addSubsystem<audio::TAudioSession>(client.tdm(), std::move(backend))) {
        QObject::connect(&client.bridge(), &protocol::EventBridge::windowMessage, &client.tdm(),
                         [this](protocol::WM m, qintptr w, qintptr) {
                             posts.push_back({m, w});
                         });
    }
    protocol::TDM& tdm() { return client.tdm(); }
    /// The public chat page as text.
    QString publicPage() {
        const QTextDocument* d = chat.chat().pages().findPage(chat::kPublicPage);
        return d ? d->toPlainText() : QString();
    }
    bool voiceConnected() { return audio.voiceThread() && audio.voiceThread()->connected(); }
    /// Whether a window message with this first parameter was posted since the index.
    bool posted(protocol::WM message, qintptr wParam, std::size_t since = 0) const {
        for (std::size_t i = since; i < posts.size(); ++i)
            if (posts[i].first == message && posts[i].second == wParam)
                return true;
        return false;
    }

    testing_support::SessionClient client;
    session::TParticipants& participants;
    chat::TChatSession& chat;
    audio::TAudioSession& audio;
    std::vector<std::pair<protocol::WM, qintptr>> posts;
};

} // namespace hostile
