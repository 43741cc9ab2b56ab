#pragma once
// TPollSession: polls, beeps and connectivity pings of a session. Sends them (code 63) and their answers (66)
// and acknowledgements (55), answers pings and beeps by itself, hands polls to the windows to reply to, and
// collects the answers to the own polls in the results. Main thread only.

#include "polls/PollRequest.h"
#include "polls/PollResults.h"
#include "protocol/TDM.h"

#include <QObject>

#include <deque>

namespace polls {

class TPollSession : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    static constexpr int kBeepHz = 1000;
    static constexpr int kBeepMs = 500;

    explicit TPollSession(protocol::TDM& tdm);

    TPollResults& results() { return m_results; }
    /// The request being acted on (code 63).
    const wire::PollRecord& currentRequest() const { return m_current; }
    /// Moderator rights (either role value of 1000 or more): the poll, beep and ping commands are theirs.
    bool mayPoll() const { return m_tdm.moderator(); }

    // --- sending; nothing while the connection is down
    void SendPoll(std::int32_t toId, std::uint16_t pingType, const PollContent& content);
    void SendPollAnswer(std::int32_t pollerId, int answerIndex);
    /// Nothing for user id 0.
    void SendAcknowledge(std::int32_t userId);

    /// "Check Users' Connectivity" and "Beep Users": the marks of earlier answers are cleared first, so the list
    /// shows who answered this one.
    void checkConnectivity();
    void beepUsers();
    /// Sends a poll to everybody and starts its results afresh.
    void poll(const PollContent& content);

signals:
    /// A poll to reply to (each one opens a reply window).
    void pollReceived(const wire::PollRecord& poll);
    /// An answer to the own poll arrived and the results have it.
    void answerReceived(std::int32_t replierId);

private:
    void registerHandlers();
    void onWindowMessage(protocol::WM message, qintptr wParam, qintptr lParam);
    void sendRequest(std::uint16_t pingType);

    protocol::TDM& m_tdm;
    TPollResults m_results;
    wire::PollRecord m_current;
    // Requests waiting for their turn in the window-message queue, so one arriving right after another does not
    // take its place.
    std::deque<wire::PollRecord> m_waiting;
};

} // namespace polls
