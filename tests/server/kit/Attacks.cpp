/*
 * Runs one attack each against a THostileServer and returns the counts and timings that the
 * hostile tests hold against their bounds. Frames are built with frameBytes and are usually joined
 * into one buffer sent in a single write, so the server meets them as a burst. awaitHandled, whose
 * answer follows everything sent before it, or waitClosed then shows the outcome. Several attacks
 * run a second thread (a paced reader, honest sign-ins, or a byte-at-a-time sender) that shares
 * atomics with the main loop; the main loop clears its flag and joins the thread before returning.
 * Attackers connect from kAttackerAddress or another fixed loopback address, while honest clients
 * use the default one.
 */
#include "kit/Attacks.h"

#include "kit/BoardObjects.h"
#include "kit/FastAccounts.h"
#include "wire/TextRecord.h"

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <deque>
#include <random>
#include <thread>

namespace roomdtest {

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The header carries the sender's user id and room, and the payload size as its int32 length.
wire::Bytes frameBytes(const TRawClient& from, std::uint16_t code, const wire::Bytes& payload) {
    auto h = wire::buildHeader(code, from.userId(), from.room());
    h.length = static_cast<std::int32_t>(payload.size());
    return wire::buildFrame(h, payload);
}

// Sends, ignoring the failure of a connection the server has closed.
void sendQuietly(TRawClient& c, std::span<const std::uint8_t> bytes) {
    // Any std::exception from the send is swallowed, so a server that already closed the socket
    // does not end the attack; closing is judged separately.
    try {
        c.sendBytes(bytes);
    } catch (const std::exception&) {
    }
}

// Reads until the answer to a view query (119) sent now comes back: everything sent before has been handled.
void awaitHandled(TRawClient& c) {
    // The four zero bytes are the query's payload. Every frame read while waiting, relayed or not,
    // is discarded.
    c.sendFrame(119, wire::Bytes(4, 0));
    while (c.readFrame().header.command != 119) {
    }
}

// An honest sign-in from 127.0.0.1 as the moderator, in milliseconds.
double timeSignIn(const THostileServer& server) {
    // The clock starts before connecting, so the time covers the TCP connect and the whole login
    // round trip. A refused login throws instead of returning a time.
    const auto start = Clock::now();
    TRawClient c(server.port());
    const auto& moderator = server.folder().account(0);
    if (c.login(moderator.userName, moderator.password).status != 0)
        throw std::runtime_error("the honest sign-in was refused");
    return msSince(start);
}

} // namespace

// The frame is built once and copied count times; a count of 0 gives an empty buffer.
wire::Bytes repeatedFrame(const TRawClient& from, std::uint16_t code, const wire::Bytes& payload, int count) {
    const auto one = frameBytes(from, code, payload);
    wire::Bytes out;
    out.reserve(one.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), one.begin(), one.end());
    return out;
}

// Codes 130 and 131 each get their own attacker. 131 names the sender itself as recipient and
// passes 1, while 130 passes 0, so the result is at most 2.
int padChatFrames(const THostileServer& server) {
    int closed = 0;
    int i = 0;
    for (const std::uint16_t code : {130, 131}) {
        auto a = server.attacker(i++);
        auto payload = chatPayload(a->userId(), code == 131 ? a->userId() : 0, a->room(), u"a valid line", code - 130);
        // Adds 9 MiB of zeros after a valid line, so the declared length passes 9 MiB; the test
        // requires the peak to stay below that growth.
        payload.resize(payload.size() + (9u << 20));
        sendQuietly(*a, frameBytes(*a, code, payload));
        closed += a->waitClosed() ? 1 : 0;
    }
    return closed;
}

// Prebuilds 5000 pairs of typing (151, first byte alternating 0 and 1) and pointer-move frames
// (56, x = i), which makes 10000 frames per chunk.
int floodStates(const THostileServer& server, std::chrono::milliseconds duration) {
    auto a = server.attacker(0);
    wire::BoardPointerRecord pointer;
    pointer.setBoardIndex(1);
    pointer.setShow(true);
    wire::Bytes chunk;
    for (int i = 0; i < 5000; ++i) {
        const auto typing = frameBytes(*a, 151, wire::Bytes{static_cast<std::uint8_t>(i & 1), 0, 0, 0});
        pointer.setX(i);
        const auto moved = frameBytes(*a, 56, recordPayload(pointer));
        chunk.insert(chunk.end(), typing.begin(), typing.end());
        chunk.insert(chunk.end(), moved.begin(), moved.end());
    }
    const auto end = Clock::now() + duration;
    int sent = 0;
    // Counts frames handed to the socket, 10000 per write. The loop stops at the duration or at
    // one million, which is 100 chunks.
    while (sent < 1000000 && Clock::now() < end) {
        a->sendBytes(chunk);
        sent += 10000;
    }
    return sent;
}

TSlowReaderResult slowReaderInBusyRoom(const THostileServer& server, std::chrono::milliseconds duration) {
    // 2 Mbit/s expressed in bytes: 250000 per second.
    constexpr double kBytesPerSecond = 2e6 / 8;
    TSlowReaderResult result;
    auto slow = std::make_unique<TRawClient>(server.port(), 16 * 1024, "127.0.0.3");
    if (slow->login("attacker1", kFastPassword).status != 0 || slow->enterRoom(kHonestRoom).header.status != 0)
        throw std::runtime_error("the slow member could not come in");
    auto busy = server.attacker(2);
    std::atomic<int> relayed{0};
    std::atomic<bool> sending{true};
    // Reads no faster than its link would carry, whatever arrives.
    std::thread reader([&] {
        const auto start = Clock::now();
        std::size_t bytes = 0;
        try {
            std::optional<Clock::time_point> giveUp;
            // After sending ends, reading goes on until as many of the busy member's lines have
            // arrived as were relayed, but it gives up 20 s later.
            while (sending || result.linesReceived < relayed) {
                if (!sending && !giveUp)
                    giveUp = Clock::now() + std::chrono::seconds(20);
                if (giveUp && Clock::now() > *giveUp)
                    break;
                const auto f = slow->tryReadFrame(200);
                if (!f)
                    continue;
                // Counts header and payload of every frame, then sleeps until those bytes would
                // have taken at 250000 B/s since the start; after 500000 bytes, for example, it
                // waits until 2 s.
                bytes += wire::MessageHeader::kSize + f->payload.size();
                if (f->header.command == 130 && f->header.userId == busy->userId())
                    ++result.linesReceived;
                std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(bytes / kBytesPerSecond)));
            }
        } catch (const std::exception&) {
            result.disconnected = true;
        }
    });
    // The largest legal lines, always a few ahead of what the server has relayed, so its rate is what paces them.
    const auto line = frameBytes(
        *busy, 130, chatPayload(busy->userId(), 0, busy->room(), std::u16string(wire::TextRecord::kMaxUnits, u'x'), 0));
    int sent = 0;
    const auto end = Clock::now() + duration;
    // At most 4 lines are outstanding at a time: a new one is sent only when fewer than 4 have
    // come back to the sender. After the deadline the loop only drains its own echoes.
    while (Clock::now() < end || relayed < sent) {
        if (Clock::now() < end && sent - relayed < 4) {
            busy->sendBytes(line);
            ++sent;
        } else if (const auto f = busy->readFrame(); f.header.command == 130 && f.header.userId == busy->userId()) {
            ++relayed;
        }
    }
    result.linesRelayed = relayed;
    // Clearing the flag opens the reader's 20 s drain window. The join must come before returning
    // because the thread uses these locals.
    sending = false;
    reader.join();
    return result;
}

TSignInResult floodPasswords(const THostileServer& server, std::chrono::milliseconds duration) {
    TSignInResult result;
    std::atomic<bool> flooding{true};
    // Signs in about every 500 ms plus the sign-in time. longestHonestMs and honestSignIns are
    // written only by this thread and are read after the join.
    std::thread honest([&] {
        while (flooding) {
            const double ms = timeSignIn(server);
            result.longestHonestMs = std::max(result.longestHonestMs, ms);
            ++result.honestSignIns;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    const auto& victim = server.folder().account(0);
    std::deque<std::unique_ptr<TRawClient>> open;
    const auto start = Clock::now();
    while (Clock::now() - start < duration) {
        auto c = std::make_unique<TRawClient>(server.port(), 0, kAttackerAddress);
        // The whole handshake in one write; the answers are never read.
        wire::VersionRecord version;
        version.setVersion("7.3");
        wire::LoginRecord login;
        // Odd attempts use the victim's name and even ones a new guessed name; every attempt uses
        // a different wrong password.
        login.setUserName(result.attempts % 2 ? victim.userName : "guess" + std::to_string(result.attempts));
        login.setPassword("wrong" + std::to_string(result.attempts));
        wire::ByteWriter w;
        version.write(w);
        w.u32be(wire::MainChannel);
        login.write(w);
        sendQuietly(*c, w.buffer());
        open.push_back(std::move(c));
        // Keeps the newest 200 connections and closes the oldest, so sockets stay held without
        // growing.
        if (open.size() > 200)
            open.pop_front();
        ++result.attempts;
        // Paces attempts at 150 a second: attempt n starts n × 6666 µs after the start, so the
        // 150th comes at 0.9999 s.
        std::this_thread::sleep_until(start + result.attempts * std::chrono::microseconds(1000000 / 150));
    }
    flooding = false;
    honest.join();
    return result;
}

TConnectionsResult openIdleConnections(const THostileServer& server, int count) {
    TConnectionsResult result;
    std::vector<std::unique_ptr<TRawClient>> idle;
    for (int i = 0; i < count; ++i) {
        // A connection that fails to open is not counted.
        try {
            idle.push_back(std::make_unique<TRawClient>(server.port(), 0, kAttackerAddress));
            ++result.opened;
            // Every tenth connection (i = 0, 10, …) sends only a version record; the others send
            // nothing.
            if (i % 10 == 0)
                idle.back()->sendVersion("7.3");
        } catch (const std::exception&) {
        }
    }
    result.honestSignInMs = timeSignIn(server);
    // Time for the server to have taken (and refused) every connection the kernel queued for it.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (const auto& c : idle) {
        pollfd p{c->fd(), POLLIN, 0};
        char byte;
        // A connection counts as closed when poll reports it readable and it either hung up or a
        // peek returns 0 or an error. Pending data, or no event at all, counts as held open.
        const bool closed = poll(&p, 1, 0) > 0 && (p.revents & POLLHUP || recv(c->fd(), &byte, 1, MSG_PEEK) <= 0);
        result.heldOpen += closed ? 0 : 1;
    }
    return result;
}

int sendHalfFrames(const THostileServer& server, std::chrono::seconds wait) {
    std::vector<std::unique_ptr<TRawClient>> attackers;
    for (int i = 0; i < 4; ++i) {
        auto a = server.attacker(i);
        // One byte short of the largest board object the server takes with the default queue bound.
        const std::size_t length = wire::ObjectRecord::kSize + (8u << 20) / 2;
        auto h = wire::buildHeader(158, a->userId(), a->room());
        h.length = static_cast<std::int32_t>(length);
        wire::Bytes bytes = h.bytes();
        bytes.resize(bytes.size() + length - 1, 0x55);
        a->sendBytes(bytes);
        attackers.push_back(std::move(a));
    }
    int closed = 0;
    for (auto& a : attackers) {
        // The waits run one after another: the first counts from when all four were sent, and each
        // later one from when the previous returned.
        a->setTimeoutMs(static_cast<int>(std::chrono::milliseconds(wait).count()));
        closed += a->waitClosed() ? 1 : 0;
    }
    return closed;
}

// Fills board 1 in a single write. The 60 s timeout covers the time needed to handle it, and
// awaitHandled keeps that work out of the time reorder measures.
TReorderStorm::TReorderStorm(const THostileServer& server, int objects) : boss(server.boss(0, kOtherRoom)) {
    wire::Bytes all;
    for (int id = 1; id <= objects; ++id) {
        const auto one =
            frameBytes(*boss, 158,
                       paintObject(wire::ObjectRecord::New, 1, {.objectId = id, .userId = boss->userId(), .text = ""}));
        all.insert(all.end(), one.begin(), one.end());
    }
    boss->sendBytes(all);
    boss->setTimeoutMs(60000);
    awaitHandled(*boss);
}

std::chrono::milliseconds TReorderStorm::reorder(int reorders) {
    // The fixed seed sends the same sequence on every run.
    std::mt19937 random(7);
    wire::Bytes all;
    for (int i = 0; i < reorders; ++i) {
        wire::ReorderObjectRecord r;
        r.setBoardIndex(1);
        r.setUserId(boss->userId());
        // Ids are drawn from 1 to 100000 and targets from 0 to 99999, whatever number of objects
        // the constructor made.
        r.setObjectId(static_cast<std::int32_t>(random() % 100000) + 1);
        r.setMoveTo(static_cast<std::int32_t>(random() % 100000));
        const auto one = frameBytes(*boss, 161, recordPayload(r));
        all.insert(all.end(), one.begin(), one.end());
    }
    // The time covers the send and the server's handling, up to the answer to the view query.
    const auto start = Clock::now();
    boss->sendBytes(all);
    awaitHandled(*boss);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

bool requestBoardStates(const THostileServer& server) {
    auto boss = server.boss(0, kOtherRoom);
    // Nearly all a board may hold with the default queue bound: one picture object.
    const TTestObject photo{
        .objectId = 1, .userId = boss->userId(), .kind = 5, .picture = wire::Bytes((4u << 20) - 4096, 7)};
    boss->sendFrame(158, paintObject(wire::ObjectRecord::New, 1, photo));
    awaitHandled(*boss);
    auto reader = server.attacker(0, kOtherRoom);
    // Sends 2520 state requests for board 1. Each answer carries the picture of 4 MiB less 4096
    // bytes, so unread answers would total about 9.8 GiB.
    sendQuietly(*reader, repeatedFrame(*reader, 159, wire::Bytes{1, 0, 0, 0}, 2520));
    // It does not read for a while: the server closes it once its answers pass the queue bound. Only reading
    // what was sent before the close shows the close.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    reader->setTimeoutMs(3000);
    return reader->waitClosed();
}

void changeTalkerLimit(const THostileServer& server, int changes) {
    auto boss = server.boss(0);
    wire::Bytes all;
    for (int i = 0; i < changes; ++i) {
        // The first byte of the four-byte payload cycles 1, 2, 3, 4, 5, 1, …
        const auto one = frameBytes(*boss, 125, wire::Bytes{static_cast<std::uint8_t>(1 + i % 5), 0, 0, 0});
        all.insert(all.end(), one.begin(), one.end());
    }
    boss->sendBytes(all);
    boss->setTimeoutMs(60000);
    awaitHandled(*boss);
}

TVoiceGuessResult guessVoicePasswords(const THostileServer& server, std::chrono::milliseconds duration) {
    TVoiceGuessResult result;
    const auto& target = server.folder().account(1);
    const std::int32_t targetId = server.userId(target.userName);
    {
        TRawClient elsewhere(server.port(), 0, kAttackerAddress);
        // Any nonzero status counts as refused. The scope closes this connection before guessing
        // starts.
        result.rightPasswordFromElsewhereRefused =
            elsewhere.joinVoice(targetId, target.password, kHonestRoom).status != 0;
    }
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        TRawClient guess(server.port(), 0, kAttackerAddress);
        // The read timeout is the time left until the end, at least 1 ms. An answer delayed past
        // it throws and ends the loop, so delays show up as fewer answers.
        guess.setTimeoutMs(static_cast<int>(std::max<double>(1, -msSince(end))));
        ++result.guesses;
        try {
            guess.joinVoice(targetId, "guess" + std::to_string(result.guesses), kHonestRoom);
            ++result.answered;
        } catch (const std::exception&) {
            break;
        }
    }
    // After the guesses, the right password from the default address must still be accepted.
    TRawClient own(server.port());
    own.setTimeoutMs(2000);
    result.honestJoined = own.joinVoice(targetId, target.password, kHonestRoom).status == 0;
    return result;
}

TPictureProbes trickleHttp(const THostileServer& server, int connections) {
    const std::string request = "GET /userimages/1.jpg HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(request.data()), request.size());
    std::vector<std::unique_ptr<TRawClient>> held;
    for (int i = 0; i < connections; ++i)
        held.push_back(std::make_unique<TRawClient>(server.process().httpPort(), 0, kAttackerAddress));
    std::atomic<bool> trickling{true};
    // Every other connection sends its request a byte at a time, never finishing it.
    std::thread trickler([&] {
        // Even-indexed connections get one byte every 100 ms and never the last byte; odd ones
        // stay idle. The 43-byte request would take over 4 s, longer than the probes run.
        for (std::size_t at = 0; trickling && at + 1 < request.size(); ++at) {
            for (std::size_t i = 0; i < held.size(); i += 2)
                sendQuietly(*held[i], bytes.subspan(at, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    TPictureProbes probes;
    // Probes for 2 s from the default address. Only the first 9 of the 12 bytes read are compared,
    // so any status code passes.
    for (const auto end = Clock::now() + std::chrono::seconds(2); Clock::now() < end; ++probes.probes) {
        const auto start = Clock::now();
        TRawClient probe(server.process().httpPort());
        probe.sendBytes(bytes);
        probe.setTimeoutMs(5000);
        const auto statusLine = probe.readExact(12);
        if (std::string(statusLine.begin(), statusLine.begin() + 9) != "HTTP/1.1 ")
            throw std::runtime_error("the picture endpoint did not answer");
        probes.longestMs = std::max(probes.longestMs, msSince(start));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    trickling = false;
    trickler.join();
    return probes;
}

} // namespace roomdtest
