/*
 * Builds the shared three-client room and the frame checks that the server tests use. Each join
 * notice is read at the clients already present, so no client starts with a frame waiting.
 * expectNothingPending sends a query and requires its answer to be the very next frame.
 */
#include "Classroom.h"

#include <gtest/gtest.h>

namespace roomdtest {

TClassroom::TClassroom() : room(TDemoServer::freshRoom()) {
    auto& demo = TDemoServer::shared();
    mod = demo.login(kModerator);
    ann = demo.login(kParticipant1);
    ben = demo.login(kParticipant2);
    EXPECT_EQ(mod->enterRoom(room).header.status, 0);
    EXPECT_EQ(ann->enterRoom(room).header.status, 0);
    // Each entry is announced to those already in the room: the moderator reads two notices, Ann
    // one, and Ben none.
    expectFrame(*mod, 153, ann->userId());
    EXPECT_EQ(ben->enterRoom(room).header.status, 0);
    expectFrame(*mod, 153, ben->userId());
    expectFrame(*ann, 153, ben->userId());
}

const std::string& TClassroom::password(const TRawClient& c) const {
    // Any client other than mod or ann is taken to be ben's account.
    const std::size_t index = &c == mod.get() ? kModerator : &c == ann.get() ? kParticipant1 : kParticipant2;
    return TDemoServer::shared().folder.account(index).password;
}

TFrameIn expectFrame(TRawClient& c, std::uint16_t code, std::int32_t userId, std::uint16_t status) {
    auto f = c.readFrame();
    EXPECT_EQ(f.header.command, code);
    EXPECT_EQ(f.header.userId, userId) << "code " << f.header.command;
    EXPECT_EQ(f.header.status, status) << "code " << f.header.command;
    return f;
}

void expectNothingPending(TRawClient& c) {
    // The answer to code 119 serves as a fence: any frame read before it fails the check and is
    // consumed.
    c.sendFrame(119, i32Payload(0));
    EXPECT_EQ(c.readFrame().header.command, 119) << "user " << c.userId() << " got an unexpected frame";
}

wire::Bytes i32Payload(std::int32_t value) {
    wire::ByteWriter w;
    w.i32(value);
    return w.take();
}

std::int32_t i32At(const wire::Bytes& payload, std::size_t offset) {
    wire::ByteReader r(payload, offset);
    return r.i32();
}

} // namespace roomdtest
