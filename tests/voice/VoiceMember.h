#pragma once
// A client core in the room with the participant and audio subsystems the program creates, for the voice
// tests against a real aulora-roomd.

#include "audio/AudioSession.h"
#include "audio/AudioSignals.h"
#include "session/Participants.h"
#include "support/SessionClient.h"
#include "voice/PostLog.h"

namespace voicetest {

struct Member {
    Member(const QString& link, std::shared_ptr<platform::AudioBackend> backend)
        : client(link), participants(client.tdm().addSubsystem<session::TParticipants>(client.tdm())),
          audio(client.tdm().addSubsystem<audio::TAudioSession>(client.tdm(), std::move(backend))) {
        client.tdm().hooks().addSystemChatLine = [this](const QString& label, const QString& text, std::uint32_t) {
            chat << label + u'|' + text;
        };
        QObject::connect(&client.bridge(), &protocol::EventBridge::windowMessage, &client.tdm(),
                         [this](protocol::WM m, qintptr w, qintptr l) { posts.add(m, w, l); });
    }
    protocol::TDM& tdm() { return client.tdm(); }
    bool transmitting() const { return audio.voiceThread() && audio.voiceThread()->transmitting() == 1; }
    /// Asks for the microphone with "Speak" and waits for the grant to switch transmission on.
    bool speak() {
        participants.toggleSpeak();
        return audiotest::waitUntil([this] { return transmitting(); });
    }

    testing_support::SessionClient client;
    session::TParticipants& participants;
    audio::TAudioSession& audio;
    PostLog posts;
    QStringList chat;
};

} // namespace voicetest
