/*
 * Keeps one room's members as owned TParticipant objects in arrival order and turns server events
 * and client messages into frames for them. frame() builds one shared frame stamped with this
 * room's number, and send() walks the member list, picks receivers by audience and queues the
 * frame either in full or as a superseding state; relay() passes a client's message on through it
 * and announce() sends the server's own. add() and remove() keep the member list, the empty-since
 * time and the application share consistent and announce each change. Microphones are counted
 * against the talker limit, and voice goes straight to members' voice connections under a queue
 * bound taken from the codec rate.
 */
#include "server/room/Room.h"

#include "server/room/VoiceCodecs.h"
#include "server/session/MainChannel.h"
#include "server/voice/VoiceChannel.h"
#include "wire/MessageCodes.h"
#include "wire/OleDate.h"
#include "wire/VoiceRecords.h"

#include <algorithm>

namespace roomd {

namespace {

using wire::code;
using wire::Msg;

// The fastest codec's rate, for a room whose codec index has no row.
constexpr std::int32_t kFallbackVoiceRate = 64000;

} // namespace

TRoom::TRoom(std::int32_t number, const TRoomSettings& settings, const TBoardLimits& boardLimits)
    : m_number(number), m_mainRoom(number), m_settings(settings), m_boards(boardLimits) {}

TParticipant& TRoom::add(TMainChannel& client, const wire::ParticipantRecord& record) {
    m_participants.push_back(std::make_unique<TParticipant>(client, record));
    // Any arrival clears the empty-since time, so a room that had stood empty is not freed while
    // occupied.
    m_emptySince.reset();
    TParticipant& p = *m_participants.back();
    // Set before the status record is built, so the others see the webcam as allowed only for a
    // moderator in a room whose flag is on.
    p.setRoomWebcam(m_settings.webcamAllowed);
    // Sized for exactly one participant record followed by one status record.
    wire::ByteWriter w(wire::ParticipantRecord::kSize + wire::ParticipantStatusRecord::kSize);
    p.record().write(w);
    p.statusRecord().write(w);
    // The newcomer itself is left out, being the sender of an AllButSender announcement.
    announce(code(Msg::msgJoinedWithStatus), p.userId(), w.buffer(), TAudience::AllButSender, &client);
    return p;
}

void TRoom::remove(TMainChannel& client) {
    const auto it = std::find_if(m_participants.begin(), m_participants.end(),
                                 [&](const auto& p) { return &p->client() == &client; });
    // A client that is not a member is ignored, so a second remove does nothing.
    if (it == m_participants.end())
        return;
    TParticipant& p = **it;
    // The leave notice tells everybody the microphone is free; no separate release is announced.
    p.releaseMicrophone();
    if (TVoiceChannel* voice = p.voice()) {
        // The participant's link is cleared before the voice channel is ended.
        p.setVoice(nullptr);
        voice->end("participant left the room");
    }
    // Copied first, because erase destroys the participant that p refers to.
    const std::int32_t userId = p.userId();
    // Runs while the leaver is still listed; its announcements go to all but the leaving client.
    endShareOf(client, userId);
    m_participants.erase(it);
    announce(code(Msg::msgLeft), userId);
    // Set only when the last member leaves, which starts the free-after-idle clock.
    if (m_participants.empty())
        m_emptySince = std::chrono::steady_clock::now();
}

// A share ends with its sharer, and control with its holder, as if the sharer had said so.
void TRoom::endShareOf(const TMainChannel& leaving, std::int32_t userId) {
    m_appShare.forget(userId);
    if (!m_appShare.running())
        return;
    const std::int32_t sharer = m_appShare.sharer();
    if (sharer == userId) {
        m_appShare.stop();
        // Sent under the sharer's id, as if the sharer had stopped the share.
        announce(code(Msg::StopShare), sharer, {}, TAudience::AllButSender, &leaving);
    } else if (m_appShare.controller() == userId) {
        // Control is reset to 0, and the sharer's id frames a TakeBack record naming the leaver.
        m_appShare.setController(0);
        wire::ControlGrantRecord takeBack;
        takeBack.setUserId(userId);
        takeBack.setState(wire::ControlGrantRecord::TakeBack);
        wire::ByteWriter w(wire::ControlGrantRecord::kSize);
        takeBack.write(w);
        announce(code(Msg::ControlGrant), sharer, w.buffer(), TAudience::AllButSender, &leaving);
    }
}

TParticipant* TRoom::find(std::int32_t userId) {
    const auto it = std::find_if(m_participants.begin(), m_participants.end(),
                                 [&](const auto& p) { return p->userId() == userId; });
    // A linear search; null when nobody has that user id.
    return it == m_participants.end() ? nullptr : it->get();
}

wire::Bytes TRoom::participantList() const {
    // The recorder is counted and listed like a member although it has no connection.
    const std::size_t count = m_participants.size() + (m_recorder ? 1 : 0);
    wire::ByteWriter w((count + 1) * wire::ParticipantRecord::kSize);
    // The first record-sized slot carries only the count, zero-padded; two members and a recorder
    // give a count of 3 and four record-sized slots in all.
    w.i32(static_cast<std::int32_t>(count));
    w.zeros(wire::ParticipantRecord::kSize - 4);
    for (const auto& p : m_participants)
        p->record().write(w);
    if (m_recorder)
        m_recorder->record().write(w);
    return w.take();
}

wire::Bytes TRoom::statusList() const {
    // Unlike the participant list there is no count slot; the extra record of capacity leaves room
    // for the recorder.
    wire::ByteWriter w((m_participants.size() + 1) * wire::ParticipantStatusRecord::kSize);
    for (const auto& p : m_participants)
        p->statusRecord().write(w);
    if (m_recorder)
        m_recorder->statusRecord().write(w);
    return w.take();
}

TSharedBytes TRoom::frame(std::uint16_t command, std::int32_t userId, double sentAt, std::uint16_t status,
                          std::span<const std::uint8_t> payload) const {
    wire::MessageHeader h;
    h.command = command;
    h.userId = userId;
    // The room number is narrowed to 16 bits to fit the header.
    h.room = static_cast<std::int16_t>(m_number);
    h.sentAt = sentAt;
    h.length = static_cast<std::int32_t>(payload.size());
    h.status = status;
    // One immutable buffer that every receiver's queue shares.
    return std::make_shared<const wire::Bytes>(wire::buildFrame(h, payload));
}

void TRoom::send(const TSharedBytes& frame, TAudience audience, const TMainChannel* sender, std::int32_t toUserId,
                 TDelivery delivery) const {
    std::uint64_t key = 0;
    if (delivery == TDelivery::Superseding) {
        // A state is keyed by its code and its subject, so each receiver holds at most one of each waiting.
        const auto header = wire::MessageHeader::parse(std::span(*frame).first(wire::MessageHeader::kSize));
        // The user id goes through uint32 so a negative id cannot spill into the command bits;
        // command 0x76 for user 5 gives key 0x0000007600000005.
        key = (std::uint64_t(header.command) << 32) | std::uint32_t(header.userId);
    }
    for (const auto& p : m_participants) {
        const bool wanted = audience == TAudience::Everyone ||
                            (audience == TAudience::AllButSender && &p->client() != sender) ||
                            (audience == TAudience::OneUser && p->userId() == toUserId);
        if (!wanted)
            continue;
        if (delivery == TDelivery::Superseding)
            p->client().connection().sendSuperseding(frame, key);
        else
            p->client().send(frame);
    }
    // The recorder hears Everyone and AllButSender frames, in either delivery mode, but never a
    // frame for one user.
    if (m_recorder && audience != TAudience::OneUser)
        m_recorder->hear(frame);
}

TSharedBytes TRoom::relay(const TMainChannel& sender, const wire::MessageHeader& request,
                          std::span<const std::uint8_t> payload, TAudience audience, std::int32_t toUserId,
                          TDelivery delivery) {
    // The frame names the sender's own user id, never the id in the request header, and carries
    // status 0.
    auto f = frame(request.command, sender.userId(), request.sentAt, 0, payload);
    send(f, audience, &sender, toUserId, delivery);
    return f;
}

void TRoom::announce(std::uint16_t command, std::int32_t userId, std::span<const std::uint8_t> payload,
                     TAudience audience, const TMainChannel* sender) {
    // sentAt is the server's current time, not any client's.
    send(frame(command, userId, wire::oleNow(), 0, payload), audience, sender);
}

TMicGrant TRoom::takeMicrophone(TParticipant& p) {
    // A holder asking again is re-announced and granted without being counted against the limit.
    if (!p.holdsMicrophone()) {
        // The right is checked before the limit, so a participant without it gets NotAllowed even
        // when no microphone is free.
        if (!p.maySpeak())
            return TMicGrant::NotAllowed;
        if (talkers() >= m_settings.talkerLimit)
            return TMicGrant::NoneFree;
        p.takeMicrophone();
    }
    announce(code(Msg::msgMicTake), p.userId());
    return TMicGrant::Granted;
}

void TRoom::releaseMicrophone(TParticipant& p) {
    // Nothing is announced when no microphone was held, so code 7 is never sent twice.
    if (!p.holdsMicrophone())
        return;
    p.releaseMicrophone();
    announce(code(Msg::msgMicRelease), p.userId());
}

std::int32_t TRoom::talkers() const {
    // Counts members only; the recorder never holds a microphone here.
    return static_cast<std::int32_t>(std::count_if(m_participants.begin(), m_participants.end(),
                                                   [](const auto& p) { return p->holdsMicrophone(); }));
}

void TRoom::forwardVoice(const TParticipant& talker, const wire::MessageHeader& packet,
                         std::span<const std::uint8_t> audio) const {
    const auto f = frame(wire::ForwardedVoiceCode, talker.userId(), packet.sentAt, 0, audio);
    // Computed once for the whole fan-out.
    const std::size_t bound = voiceQueueBytes();
    for (const auto& p : m_participants)
        if (p.get() != &talker && p->voice())
            p->voice()->sendVoice(f, bound);
    if (m_recorder)
        m_recorder->hear(f);
}

// A listener plays each talker on a player of its own, so every talker the room allows gets its 1.5 s.
std::size_t TRoom::voiceQueueBytes() const {
    const std::int32_t rate = voiceBytesPerSecond(m_settings.codecIndex).value_or(kFallbackVoiceRate);
    // Integer arithmetic: codec 0 at 1625 B/s with a talker limit of 2 gives 1625*3/2 = 2437,
    // times 2 = 4874 bytes; a limit of zero or below counts as 1.
    return static_cast<std::size_t>(rate) * 3 / 2 * static_cast<std::size_t>(std::max(1, m_settings.talkerLimit));
}

} // namespace roomd
