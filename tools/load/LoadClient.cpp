/*
 * A scripted chat client for load runs, together with helpers for join links, latency stamps and
 * percentiles. Each TLoadClient connects, sends a version record and then walks m_state through
 * Version, Login, Entering and InRoom as the server's reply frames arrive. Once it is in the room
 * it sends stamped chat lines and board strokes on request, and it records the latency of each
 * stamped line it receives into the shared TLoadStats. Reads land directly in the receive buffer,
 * which cuts frames. Writes are queued so that only one async_write is in flight at a time. Every
 * callback captures shared_from_this, so each client must be owned by a shared_ptr before start()
 * is called.
 */
#include "LoadClient.h"

#include "kit/BoardObjects.h"
#include "wire/BoardRecords.h"
#include "wire/LoginRecords.h"
#include "wire/MessageCodes.h"
#include "wire/TextRecord.h"

#include <algorithm>
#include <charconv>

namespace load {

namespace {

// A read's room while waiting: a few chat lines or strokes. More waiting is drained in reads of kDrainChunk.
constexpr std::size_t kReadChunk = 2048;
constexpr std::size_t kDrainChunk = 64 * 1024;
// Marks the lines this tool sends, so readStamp can skip any other chat text.
constexpr std::string_view kStampPrefix = "load ";
// The login step accepts only a reply carrying this command.
constexpr std::uint16_t kLoginReply = 0;

// Turns each byte into one UTF-16 unit, which is enough for the ASCII stamp text; onChat narrows
// it back the same way.
std::u16string widen(std::string_view s) {
    return {s.begin(), s.end()};
}

} // namespace

bool parseJoinLink(const std::string& link, TAccount& out) {
    constexpr std::string_view kScheme = "AUR7JOIN://";
    if (!link.starts_with(kScheme))
        return false;
    std::string_view rest(link);
    rest.remove_prefix(kScheme.size());
    if (rest.ends_with('/'))
        rest.remove_suffix(1);
    std::vector<std::string_view> parts;
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1))
        parts.push_back(rest.substr(0, comma));
    parts.push_back(rest);
    if (parts.size() != 5)
        return false;
    // Succeeds only when the whole part parses; trailing characters, or a value that does not fit
    // the target type such as a port above 65535, make it fail.
    const auto number = [](std::string_view s, auto& v) {
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && end == s.data() + s.size();
    };
    out.host = std::string(parts[0]);
    out.userName = std::string(parts[2]);
    out.password = std::string(parts[3]);
    return number(parts[1], out.port) && number(parts[4], out.room) && !out.userName.empty();
}

std::string stampedText(TClock::time_point sentAt) {
    // The raw tick count of the steady clock, so a stamp can only be compared on the machine that
    // made it.
    return std::string(kStampPrefix) + std::to_string(sentAt.time_since_epoch().count());
}

bool readStamp(const std::string& text, TClock::time_point& sentAt) {
    if (!text.starts_with(kStampPrefix))
        return false;
    TClock::rep ticks = 0;
    const char* first = text.data() + kStampPrefix.size();
    const char* last = text.data() + text.size();
    // Any characters after the digits are ignored; only text with no digits after the prefix is
    // rejected.
    const auto [end, ec] = std::from_chars(first, last, ticks);
    if (ec != std::errc() || end == first)
        return false;
    sentAt = TClock::time_point(TClock::duration(ticks));
    return true;
}

TLoadClient::TLoadClient(asio::io_context& io, TAccount account, TLoadStats& stats)
    : m_socket(io), m_account(std::move(account)), m_stats(stats) {}

void TLoadClient::start(const asio::ip::tcp::endpoint& server) {
    // A failed connect goes to fail(), which counts it, since the state is still Connecting.
    m_socket.async_connect(server, [self = shared_from_this()](const asio::error_code& ec) {
        if (ec) {
            self->fail();
            return;
        }
        asio::error_code ignored;
        // Turns off Nagle's delay so that small frames go out at once and do not inflate the
        // measured latency.
        self->m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        // readWaiting() reads until the socket is empty, which must never block the loop.
        self->m_socket.non_blocking(true, ignored);
        wire::VersionRecord version;
        version.setVersion("7.3");
        version.setReleaseDate("Jun-01-2011");
        wire::ByteWriter w;
        version.write(w);
        // The state is set before the record goes out, so the version reply is handled by the
        // Version case.
        self->m_state = TState::Version;
        self->send(w.take());
        self->readMore();
    });
}

void TLoadClient::readMore() {
    // Straight into the client's buffer: waiting for readability first would cost a re-arm of the descriptor
    // (one more system call) per frame, the loop's largest share after the reads themselves at 2 000 listeners.
    const auto area = m_in.prepare(kReadChunk);
    m_socket.async_read_some(asio::buffer(area.data(), area.size()),
                             [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
                                 // After close() the handler still runs with an error; returning
                                 // early keeps a closed client from touching its buffer or
                                 // counting a second failure.
                                 if (self->m_state == TState::Closed)
                                     return;
                                 if (ec) {
                                     self->fail();
                                     return;
                                 }
                                 // Only the n bytes actually read become part of the buffer's
                                 // data.
                                 self->m_in.commit(n);
                                 // A read that filled the whole chunk is drained synchronously
                                 // first; if draining fails, the client is already closed and
                                 // reading stops.
                                 if (n == kReadChunk && !self->readWaiting())
                                     return;
                                 // Re-arming only when handleFrames returns true keeps reads from
                                 // continuing on a closed client.
                                 if (self->handleFrames())
                                     self->readMore();
                             });
}

bool TLoadClient::readWaiting() {
    // A full read means more is waiting (a room's member list, the notices of a class entering): take it in
    // large reads rather than a round through the loop per small one.
    thread_local std::array<std::uint8_t, kDrainChunk> scratch;
    for (;;) {
        asio::error_code ec;
        const std::size_t n = m_socket.read_some(asio::buffer(scratch), ec);
        // The socket is non-blocking, so an empty socket shows up here as an error code rather
        // than a wait.
        if (ec == asio::error::would_block || ec == asio::error::try_again)
            return true;
        if (ec) {
            fail();
            return false;
        }
        m_in.append(std::span(scratch).first(n));
        // A short read means the socket has been emptied.
        if (n < scratch.size())
            return true;
    }
}

bool TLoadClient::handleFrames() {
    roomd::TFrame frame;
    for (;;) {
        // A partial frame stays in the buffer until more bytes arrive; only a Broken cut ends the
        // client.
        const auto cut = m_in.nextFrame(frame);
        if (cut == roomd::TReceiveBuffer::TCut::Broken) {
            fail();
            return false;
        }
        if (cut != roomd::TReceiveBuffer::TCut::Frame)
            return true;
        onFrame(frame);
        // onFrame may have failed or closed the client, so the loop stops instead of cutting more
        // frames.
        if (m_state == TState::Closed)
            return false;
    }
}

void TLoadClient::onFrame(const roomd::TFrame& frame) {
    using wire::Msg;
    const auto& h = frame.header;
    switch (m_state) {
    case TState::Version: {
        if (h.status != 0)
            return fail();
        wire::ByteWriter w;
        // The login record is preceded by a big-endian channel marker and sent raw through send(),
        // without a frame header.
        w.u32be(wire::MainChannel);
        wire::LoginRecord login;
        login.setUserName(m_account.userName);
        login.setPassword(m_account.password);
        login.write(w);
        m_state = TState::Login;
        send(w.take());
        return;
    }
    case TState::Login: {
        if (h.command != kLoginReply || h.status != 0)
            return fail();
        // The server's user id comes from the reply header and goes into every later header and
        // record.
        m_userId = h.userId;
        ++m_stats.signedIn;
        wire::ByteWriter w;
        w.i32(m_account.room);
        m_state = TState::Entering;
        sendFrame(wire::code(Msg::msgRoomEnter), w.buffer());
        return;
    }
    case TState::Entering:
        // Other frames arriving before the room-entry reply are ignored rather than treated as
        // failures.
        if (h.command != wire::code(Msg::msgRoomEnter))
            return;
        if (h.status != 0)
            return fail();
        m_state = TState::InRoom;
        ++m_stats.inRoom;
        m_stats.lastJoin = TClock::now();
        return;
    case TState::InRoom:
        if (h.command == wire::code(Msg::msgText))
            onChat(frame);
        else if (h.command == wire::code(Msg::PaintObjectUpdate) && h.status == 0 && h.userId != m_userId)
            ++m_stats.strokeDeliveries;
        else if (h.command == wire::code(Msg::msgPing))
            sendFrame(wire::code(Msg::msgKeepAlive), {});
        return;
    case TState::Connecting:
    case TState::Closed:
        return;
    }
}

void TLoadClient::onChat(const roomd::TFrame& frame) {
    // The time is taken before the record is decoded, so parsing cost is not counted as latency.
    const auto now = TClock::now();
    wire::ByteReader r(frame.payload);
    const auto record = wire::TextRecord::read(r);
    const std::u16string text = record.utf16();
    TClock::time_point sentAt;
    // Text without the load prefix, such as other members' chat, is ignored and not counted as a
    // delivery.
    if (!readStamp(std::string(text.begin(), text.end()), sentAt))
        return;
    ++m_stats.deliveries;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - sentAt).count();
    // Latency is kept in microseconds, clamped to 0..UINT32_MAX: a negative age becomes 0, and
    // 1500 µs is stored as 1500.
    m_stats.latencyUs.push_back(static_cast<std::uint32_t>(std::clamp<std::int64_t>(us, 0, UINT32_MAX)));
}

void TLoadClient::sayLine() {
    if (m_state != TState::InRoom)
        return;
    const auto record = wire::makeTextRecord(m_userId, 0, static_cast<std::int16_t>(m_account.room),
                                             {widen(stampedText(TClock::now()))}, wire::TextRecord::Public);
    // The writer is sized from wireSize, so the record is written into a buffer of exactly its
    // length.
    wire::ByteWriter w(record.wireSize());
    record.write(w);
    ++m_stats.linesSent;
    sendFrame(wire::code(wire::Msg::msgText), w.buffer());
}

void TLoadClient::drawStroke() {
    if (m_state != TState::InRoom)
        return;
    // Object ids count up from 1 for each client, and every stroke has the same four points.
    const roomdtest::TTestObject stroke{.objectId = ++m_lastObjectId,
                                        .userId = m_userId,
                                        .kind = 7,
                                        .points = {{10, 10}, {40, 60}, {80, 30}, {120, 90}}};
    ++m_stats.strokesSent;
    sendFrame(wire::code(wire::Msg::PaintObjectUpdate), roomdtest::paintObject(wire::ObjectRecord::New, 1, stroke));
}

void TLoadClient::fail() {
    if (m_state == TState::Closed)
        return;
    // Only clients that never reached the room are counted as failed; a drop after entry changes
    // no counter.
    if (m_state != TState::InRoom)
        ++m_stats.failed;
    close();
}

void TLoadClient::close() {
    // Setting Closed first tells every pending read and write handler to stop when it runs;
    // calling this twice is harmless.
    m_state = TState::Closed;
    asio::error_code ignored;
    m_socket.close(ignored);
}

void TLoadClient::sendFrame(std::uint16_t command, std::span<const std::uint8_t> payload) {
    auto h =
        wire::buildHeader(command, m_userId, static_cast<std::int16_t>(m_state == TState::InRoom ? m_account.room : 0));
    h.length = static_cast<std::int32_t>(payload.size());
    send(wire::buildFrame(h, payload));
}

void TLoadClient::send(wire::Bytes bytes) {
    // Frames go out in the order they were queued; a new write starts only when none is in flight.
    m_out.push_back(std::move(bytes));
    if (!m_writing)
        writeNext();
}

void TLoadClient::writeNext() {
    m_writing = true;
    // The buffer is the deque's front element, which is popped only after the write completes, so
    // its bytes stay alive while the write runs.
    asio::async_write(m_socket, asio::buffer(m_out.front()),
                      [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                          // The flag is cleared before the Closed check, so a client that was
                          // closed mid-write keeps no write marked as running.
                          self->m_writing = false;
                          if (self->m_state == TState::Closed)
                              return;
                          if (ec)
                              return self->fail();
                          self->m_out.pop_front();
                          if (!self->m_out.empty())
                              self->writeNext();
                      });
}

double percentile(std::vector<std::uint32_t>& samples, double q) {
    if (samples.empty())
        return 0;
    const auto at = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
    return samples[at];
}

} // namespace load
