// Codes of the session recorder: 96 starts it, 97 stops it, 98 pauses or resumes it. Only moderators of a room
// that allows recording may run one (others get status 31); one recorder per room (42 while one runs, 45 when
// none does). The robot joins and leaves the room like a participant (153 and 13 to everybody).

#include "server/Log.h"
#include "server/RoomServer.h"
#include "server/handlers/HandlerSupport.h"
#include "server/recording/SessionRecorder.h"
#include "server/room/Room.h"
#include "server/session/MainChannel.h"
#include "server/store/Passwords.h"

#include <sodium.h>

namespace roomd {

namespace {

using wire::code;
using wire::Msg;

// Used when the requested robot name is empty after trimming.
constexpr const char* kDefaultRecorderName = "Session Recorder (Robot)";

// Keeps what lies between the first and the last non-blank character, e.g. "  Bob \r\n" gives
// first 2 and last 4, so substr(2, 3) is "Bob". A string that is empty or all blanks gives an
// empty string.
std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    const auto last = s.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Called directly from onStart, or from the sign-in completion once the password has matched. A
// client that has left every room by then gets no reply at all.
void startRecorder(TRoomServer& server, TMainChannel& client, std::uint16_t command, const std::string& name) {
    // The password check may have taken a while: the sender's room and rights are looked at again.
    TRoom* room = client.room();
    const auto info = room ? server.store().findRoom(room->number()) : std::nullopt;
    if (!room || !info || room->recorder() || !client.participant()->isModerator()) {
        if (room)
            client.reply(command, room->recorder() ? kStatusRecorderRunning : kStatusNotAllowed);
        return;
    }
    // The live codec and talker limit replace the stored ones, so the recording names what the
    // room is using now.
    wire::RoomRecord record = roomRecord(*info);
    record.setCodecIndex(room->settings().codecIndex);
    record.setTalkerLimit(room->settings().talkerLimit);
    std::unique_ptr<TSessionRecorder> recorder;
    // A failure to construct the recorder answers status OperationFailed; nothing is announced and
    // the room keeps no recorder.
    try {
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        recorder = std::make_unique<TSessionRecorder>(*room, record, name, server.recordingDisk(),
                                                      server.recordings().newFile(room->number(), now));
    } catch (const std::exception& e) {
        logLine("%s recorder not started: %s", client.describe().c_str(), e.what());
        client.reply(command, kStatusOperationFailed);
        return;
    }
    logLine("%s started the recorder: %s", client.describe().c_str(), recorder->file().filename().c_str());
    wire::ByteWriter w(wire::ParticipantRecord::kSize + wire::ParticipantStatusRecord::kSize);
    recorder->record().write(w);
    recorder->statusRecord().write(w);
    // The robot's join goes out before the room owns the recorder and before start() runs.
    room->announce(code(Msg::msgJoinedWithStatus), TSessionRecorder::kRobotUserId, w.buffer());
    // The reference is taken before the move; after setRecorder the room owns the object, and the
    // reference stays usable while the room holds it.
    TSessionRecorder& started = *recorder;
    room->setRecorder(std::move(recorder));
    started.start();
    client.reply(command, kStatusOk);
}

// Code 96: i32 0, the recorder password, the robot's name.
void onStart(TRequest& r) {
    TParticipant* p = moderator(r);
    if (!p)
        return;
    TRoom& room = roomOf(r);
    // A room missing from the store is refused like one that does not allow recording.
    const auto info = r.server.store().findRoom(room.number());
    if (!info || !info->recordingAllowed) {
        refuse(r, kStatusNotAllowed);
        return;
    }
    if (room.recorder()) {
        refuse(r, kStatusRecorderRunning);
        return;
    }
    const auto start = readRecord<wire::RecorderStartRecord>(r.payload);
    std::string name = trimmed(wire::cp1252ToUtf8(start.userName()));
    if (name.empty())
        name = kDefaultRecorderName;
    // An empty hash means the room has no recorder password, so the recorder starts at once
    // without queueing.
    std::string hash = r.server.store().recorderPasswordHash(room.number());
    if (hash.empty()) {
        startRecorder(r.server, r.client, r.header.command, name);
        return;
    }
    // The hash check is memory-hard: it waits its turn among sign-ins, which also slows down guessing.
    auto password = std::shared_ptr<std::string>(new std::string(start.password()), [](std::string* p) {
        sodium_memzero(p->data(), p->size());
        delete p;
    });
    // r does not outlive this call, so the parts the completion needs are taken out of it first.
    TRoomServer& server = r.server;
    TMainChannel& client = r.client;
    const std::uint16_t command = r.header.command;
    // The key names the room, e.g. "recorder:7". The first lambda does the hash check and returns
    // whether it matched; the second receives that result.
    const bool queued = server.signIns().submit(
        client.connection(), "recorder:" + std::to_string(room.number()),
        [hash = std::move(hash), password] { return verifyPassword(hash, *password); },
        [&server, &client, command, name = std::move(name)](bool matches) {
            if (!matches) {
                logLine("%s recorder refused: wrong recorder password", client.describe().c_str());
                client.reply(command, kStatusInvalidLogin);
                return;
            }
            startRecorder(server, client, command, name);
        });
    // false means the sign-in queue did not take the job, so the sender hears status ServerBusy at
    // once.
    if (!queued)
        refuse(r, kStatusServerBusy);
}

// takeRecorder removes the recorder from the room, and reset() destroys it before the robot's
// leave (code 13) is announced.
void onStop(TRequest& r) {
    if (!moderator(r))
        return;
    TRoom& room = roomOf(r);
    auto recorder = room.takeRecorder();
    if (!recorder) {
        refuse(r, kStatusRecorderStopped);
        return;
    }
    recorder.reset();
    logLine("%s stopped the recorder", r.client.describe().c_str());
    room.announce(code(Msg::msgLeft), TSessionRecorder::kRobotUserId);
    r.client.reply(r.header.command, kStatusOk);
}

// The same code pauses a running recorder and resumes a paused one; the reply is OK either way and
// does not say which.
void onPause(TRequest& r) {
    if (!moderator(r))
        return;
    TRoomRecorder* recorder = roomOf(r).recorder();
    if (!recorder) {
        refuse(r, kStatusRecorderStopped);
        return;
    }
    recorder->togglePause();
    r.client.reply(r.header.command, kStatusOk);
}

} // namespace

// Code 96 needs the whole start record; 97 and 98 carry no payload.
void addRecordingHandlers(TDispatcher& d) {
    d.add(Msg::msgRecorder96, onStart, {wire::RecorderStartRecord::kSize, TTraffic::Control});
    d.add(Msg::msgRecorder97, onStop, {0, TTraffic::Control});
    d.add(Msg::msgRecorder98, onPause, {0, TTraffic::Control});
}

} // namespace roomd
