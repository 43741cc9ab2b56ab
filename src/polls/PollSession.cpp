/*
 * Connects the session's poll traffic to the windows and to the results. Incoming requests (code
 * 63) are queued in m_waiting by the dispatcher handler, and onWindowMessage takes one per
 * WM::Poll notice. It answers pings and beeps itself and emits pollReceived for the rest. Answers
 * (code 66) go straight into m_results. Outgoing requests go through SendPoll. poll() resets the
 * results after sending, so later answers count against the new question.
 */
#include "polls/PollSession.h"

#include "protocol/MessageCatalogue.h"

#include <chrono>

namespace polls {

using protocol::code;
using protocol::Msg;

TPollSession::TPollSession(protocol::TDM& tdm) : m_tdm(tdm) {
    registerHandlers();
    connect(&tdm.bridge(), &protocol::EventBridge::windowMessage, this, &TPollSession::onWindowMessage);
}

void TPollSession::registerHandlers() {
    auto& d = m_tdm.dispatcher();
    // The record is kept whole and acted on from the window-message queue, like every notice to the window.
    d.registerHandler(code(Msg::msgPoll), [this](const protocol::Message& m) {
        // A recorded poll asks the viewer nothing: no answer could be sent.
        if (m_tdm.playback())
            return;
        auto r = m.payload();
        wire::PollRecord request;
        request.read(r);
        // One WM::Poll is posted per queued record, so each notice takes exactly one record from
        // the front.
        m_waiting.push_back(request);
        m_tdm.post(protocol::WM::Poll);
    });
    d.registerHandler(code(Msg::msgExamAnswer), [this](const protocol::Message& m) {
        auto r = m.payload();
        const auto answer = wire::readPair<wire::PollAnswer>(r);
        // Without a participants hook the list stays empty, and addAnswer then adds only the
        // replier's row, named by its id.
        std::vector<protocol::ParticipantInfo> participants;
        if (m_tdm.hooks().participants)
            participants = m_tdm.hooks().participants();
        // The replier is the sender in the message header, not anything in the payload.
        m_results.addAnswer(m.header.userId, answer.answer, participants, m_tdm.ownUserId());
        emit answerReceived(m.header.userId);
    });
}

void TPollSession::onWindowMessage(protocol::WM message, qintptr, qintptr) {
    // Any other window message, or a Poll notice with nothing queued, is ignored.
    if (message != protocol::WM::Poll || m_waiting.empty())
        return;
    // m_current holds the record taken last until the next one replaces it; currentRequest reads
    // it.
    m_current = m_waiting.front();
    m_waiting.pop_front();
    switch (m_current.pingType()) {
    case wire::PollRecord::ConnectivityPing:
        // The acknowledgement goes to the record's sender; a fromId of 0 sends nothing.
        SendAcknowledge(m_current.fromId());
        break;
    case wire::PollRecord::Beep:
        if (m_tdm.hooks().beep)
            m_tdm.hooks().beep(kBeepHz, kBeepMs);
        SendAcknowledge(m_current.fromId());
        break;
    default:
        emit pollReceived(m_current);
        break;
    }
}

void TPollSession::SendPoll(std::int32_t toId, std::uint16_t pingType, const PollContent& content) {
    // Nothing is sent while disconnected, yet poll() still resets its results afterwards.
    if (!m_tdm.connected())
        return;
    // The id is the sender's tick count, as the room has always seen it; it only has to differ between polls.
    const auto tick = static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    // sendRequest and poll both pass toId 0 here.
    const wire::PollRecord record = makePollRecord(pingType, content, tick, m_tdm.ownUserId(), toId);
    m_tdm.send(code(Msg::msgPoll), {record.raw()});
}

void TPollSession::SendPollAnswer(std::int32_t pollerId, int answerIndex) {
    // The answer is written as a pair of the poller's id and the index, in a buffer of kPairSize.
    wire::ByteWriter w(wire::kPairSize);
    wire::writePair(w, wire::PollAnswer{pollerId, answerIndex});
    m_tdm.send(code(Msg::msgExamAnswer), {w.buffer()});
}

void TPollSession::SendAcknowledge(std::int32_t userId) {
    if (userId != 0)
        m_tdm.sendI32(code(Msg::msgAcknowledge), userId);
}

void TPollSession::sendRequest(std::uint16_t pingType) {
    if (m_tdm.hooks().clearAcknowledgements)
        m_tdm.hooks().clearAcknowledgements();
    // The content is empty: no question, mask 0 and both flags false.
    SendPoll(0, pingType, {});
}

void TPollSession::checkConnectivity() {
    sendRequest(wire::PollRecord::ConnectivityPing);
}

void TPollSession::beepUsers() {
    sendRequest(wire::PollRecord::Beep);
}

void TPollSession::poll(const PollContent& content) {
    SendPoll(0, wire::PollRecord::Poll, content);
    m_results.reset(content.question);
}

} // namespace polls
