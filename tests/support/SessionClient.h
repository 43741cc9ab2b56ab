#pragma once
// A client core for end-to-end tests: a TDM with a scripted prompt, its own settings and data folders,
// started from a command-line argument (normally a join link).

#include "protocol/TDM.h"
#include "support/ScriptedPrompt.h"
#include "wire/MessageCodes.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <span>

namespace testing_support {

class SessionClient {
public:
    /// frameSilenceMs: how long a begun frame may stall before the connection counts as lost.
    explicit SessionClient(const QString& argument,
                           int frameSilenceMs = protocol::TReaderThread::kDefaultFrameSilenceMs);
    ~SessionClient();

    protocol::TDM& tdm() { return *m_tdm; }
    ScriptedPrompt& prompt() { return m_prompt; }
    protocol::EventBridge& bridge() { return m_bridge; }
    /// Window messages seen so far, in order.
    const std::vector<protocol::WM>& messages() const { return m_messages; }
    int closeRequests() const { return m_closeRequests; }
    /// Forgets the window messages and boxes seen so far (a fuzz target's client lives for millions of inputs).
    void forgetSeen() {
        m_messages.clear();
        m_prompt.boxes.clear();
    }

    /// Signs in and waits until the room is entered and its service record has arrived.
    bool enterRoom(int timeoutMs = 15000);

private:
    QTemporaryDir m_dir;
    ScriptedPrompt m_prompt;
    protocol::EventBridge m_bridge;
    std::unique_ptr<protocol::TDM> m_tdm;
    std::vector<protocol::WM> m_messages;
    int m_closeRequests = 0;
};

/// Hands a frame to the client's dispatcher, as the reader thread would: from userId, in room 1001.
void deliverFrame(protocol::TDM& tdm, std::uint16_t code, std::int32_t userId, const wire::Bytes& payload,
                  std::uint16_t status = 0);

/// The application object of a fuzz target, made on its first input (a core application: no windows).
void ensureFuzzApplication(const char* name);

/// Cuts fuzz input into frames (forEachFuzzFrame) and hands each to the client's dispatcher: the selector byte
/// picks one of codes, the flags byte the sender (1..4, so some frames are the own user's) and, from 240 on, a
/// status. Then runs what the handlers posted, and forgets what the client saw.
void deliverFuzzFrames(SessionClient& client, std::span<const std::uint8_t> data, std::span<const wire::Msg> codes);

/// Pumps the event loop until the condition holds or the time runs out; returns the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

} // namespace testing_support
