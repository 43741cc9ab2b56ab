/*
 * Checks how Dispatcher routes parsed frames to handlers registered per command code. frameOf
 * builds a whole frame, and dispatchFrame parses the header from those same bytes and passes the
 * header and the frame together to dispatch. Registration allows one handler per code and refuses
 * codes that are only sent, that are no code at all, or that are consumed without a handler. While
 * a handler runs, current() points at its message. A handler that throws loses only its own frame,
 * which droppedFrames counts.
 */
#include "protocol/Dispatcher.h"
#include "protocol/MessageCatalogue.h"

#include <gtest/gtest.h>

using namespace protocol;

namespace {

std::shared_ptr<const wire::Bytes> frameOf(std::uint16_t command, const wire::Bytes& payload = {}) {
    auto h = wire::buildHeader(command, 7, 1001);
    // The header length is set to the payload size before the frame is built. The default empty
    // payload gives a frame made of the header alone.
    h.length = static_cast<std::int32_t>(payload.size());
    return std::make_shared<const wire::Bytes>(wire::buildFrame(h, payload));
}

void dispatchFrame(Dispatcher& d, const std::shared_ptr<const wire::Bytes>& f) {
    d.dispatch(wire::MessageHeader::parse(*f), f);
}

} // namespace

TEST(Dispatcher, OneHandlerPerHandledCode) {
    Dispatcher d;
    d.registerHandler(130, [](const Message&) {});
    EXPECT_THROW(d.registerHandler(130, [](const Message&) {}), std::logic_error);
    EXPECT_THROW(d.registerHandler(57, [](const Message&) {}), std::logic_error);  // only sent
    EXPECT_THROW(d.registerHandler(3, [](const Message&) {}), std::logic_error);   // not a code
    EXPECT_THROW(d.registerHandler(101, [](const Message&) {}), std::logic_error); // consumed, no handler
    EXPECT_TRUE(d.hasHandler(130));
    EXPECT_FALSE(d.hasHandler(131));
}

TEST(Dispatcher, CurrentMessageAndPayload) {
    Dispatcher d;
    int seen = 0;
    d.registerHandler(151, [&](const Message& m) {
        EXPECT_EQ(d.current(), &m);
        EXPECT_EQ(m.header.userId, 7);
        auto r = m.payload();
        seen = r.i32();
    });
    // The bytes 5,0,0,0 read as 5, so i32 reads little-endian.
    dispatchFrame(d, frameOf(151, {5, 0, 0, 0}));
    EXPECT_EQ(seen, 5);
    // current() is reset once dispatch returns.
    EXPECT_EQ(d.current(), nullptr);
}

TEST(Dispatcher, ZeroLengthFrameAndUnknownCodes) {
    Dispatcher d;
    std::size_t size = 0;
    d.registerHandler(163, [&](const Message& m) { size = m.frame->size(); });
    dispatchFrame(d, frameOf(163));
    // The frame holds only a header, so a header is 22 bytes long, and m.frame holds the header as
    // well as the payload.
    EXPECT_EQ(size, 22u);
    // These two pass as long as dispatch neither throws nor crashes on a code with no handler or a
    // code past the table.
    dispatchFrame(d, frameOf(57));   // no handler: consumed
    dispatchFrame(d, frameOf(9999)); // above the table
}

TEST(Dispatcher, AFailingHandlerDropsOnlyItsFrame) {
    Dispatcher d;
    int handled = 0;
    d.registerHandler(151, [&](const Message& m) {
        auto r = m.payload();
        r.i32(); // throws on a short payload
        ++handled;
    });
    // A two-byte payload makes i32 throw, so this frame is counted as dropped and handled stays 0.
    // The next frame is still handled normally.
    dispatchFrame(d, frameOf(151, {1, 2}));
    dispatchFrame(d, frameOf(151, {1, 0, 0, 0}));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(d.droppedFrames(), 1u);
}
