// The voice connection against the real server: joining with the logged-in user's password, a talker's
// packets forwarded to every other listener, packets of participants without a microphone dropped, and a
// slow listener losing old packets instead of its connection.

#include "Classroom.h"

#include "wire/VoiceRecords.h"

#include <gtest/gtest.h>

using namespace roomdtest;

namespace {

// A packet that carries its sequence number in its first four bytes.
wire::Bytes packet(std::int32_t seq, std::size_t bytes = 65) {
    wire::Bytes p(bytes, static_cast<std::uint8_t>(seq));
    wire::ByteWriter w;
    w.i32(seq);
    std::copy(w.buffer().begin(), w.buffer().end(), p.begin());
    return p;
}

struct TVoiceRoom : TClassroom {
    std::unique_ptr<TRawClient> modVoice;
    std::unique_ptr<TRawClient> annVoice;
    std::unique_ptr<TRawClient> benVoice;

    explicit TVoiceRoom(int benReceiveBuffer = 0) {
        auto& demo = TDemoServer::shared();
        modVoice = join(*mod, std::make_unique<TRawClient>(demo.port()));
        annVoice = join(*ann, std::make_unique<TRawClient>(demo.port()));
        benVoice = join(*ben, std::make_unique<TRawClient>(demo.port(), benReceiveBuffer));
        mod->sendFrame(6);
        for (auto* x : all())
            expectFrame(*x, 6, mod->userId());
    }

    std::unique_ptr<TRawClient> join(const TRawClient& main, std::unique_ptr<TRawClient> voice) const {
        EXPECT_EQ(voice->joinVoice(main.userId(), password(main), main.room()).status, 0);
        return voice;
    }
};

void expectVoice(TRawClient& listener, std::int32_t talker, const wire::Bytes& audio) {
    const auto f = expectFrame(listener, wire::ForwardedVoiceCode, talker);
    EXPECT_EQ(f.payload, audio);
}

} // namespace

TEST(Voice, ATalkersPacketsReachEveryOtherListenerAndOthersAreDropped) {
    TVoiceRoom v;
    const auto first = packet(1);
    v.modVoice->sendFrame(wire::VoicePacketCode, first);
    expectVoice(*v.annVoice, v.mod->userId(), first);
    expectVoice(*v.benVoice, v.mod->userId(), first);

    // Ann holds no microphone: her packet goes nowhere. A frame too long for voice then ends her connection,
    // which shows the server handled the packet before it.
    v.annVoice->sendFrame(wire::VoicePacketCode, packet(2));
    auto tooLong = wire::buildHeader(wire::VoicePacketCode, v.ann->userId(), v.ann->room());
    tooLong.length = 300000;
    v.annVoice->sendBytes(tooLong.bytes());
    EXPECT_TRUE(v.annVoice->waitClosed());

    v.modVoice->sendFrame(wire::VoiceKeepAliveCode);
    const auto third = packet(3);
    v.modVoice->sendFrame(wire::VoicePacketCode, third);
    expectVoice(*v.benVoice, v.mod->userId(), third);
    // A talker does not hear itself.
    EXPECT_FALSE(v.modVoice->tryReadFrame(100));
}

TEST(Voice, JoinsThatDoNotMatchALoggedInParticipantAreRefused) {
    TClassroom c;
    auto& demo = TDemoServer::shared();
    const struct {
        const char* what;
        std::int32_t userId;
        std::string password;
        std::int32_t room;
    } cases[] = {
        {"wrong password", c.ann->userId(), c.password(*c.ann) + "x", c.room},
        {"another user's password", c.ann->userId(), c.password(*c.ben), c.room},
        {"unknown user", 987654, c.password(*c.ann), c.room},
        {"another room", c.ann->userId(), c.password(*c.ann), c.room + 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TRawClient voice(demo.port());
        EXPECT_EQ(voice.joinVoice(k.userId, k.password, static_cast<std::int16_t>(k.room)).status, 3);
        EXPECT_TRUE(voice.waitClosed());
    }

    // The voice connection ends with the participant's stay in the room.
    TRawClient voice(demo.port());
    ASSERT_EQ(voice.joinVoice(c.ann->userId(), c.password(*c.ann), c.ann->room()).status, 0);
    ASSERT_EQ(c.ann->enterRoom(TDemoServer::freshRoom()).header.status, 0);
    EXPECT_TRUE(voice.waitClosed());
}

// Ben's voice connection reads nothing while a hundred packets go out, one after the other as a talker sends
// them: the kernel holds the first few for him, the server the newest seconds, and everything between is
// dropped. Ann, who reads, hears all. Ben stays connected.
TEST(Voice, ASlowListenerLosesOldPacketsNotItsConnection) {
    TVoiceRoom v(4096);
    constexpr std::int32_t kPackets = 100;
    for (std::int32_t seq = 0; seq < kPackets; ++seq) {
        v.modVoice->sendFrame(wire::VoicePacketCode, packet(seq, 400));
        expectVoice(*v.annVoice, v.mod->userId(), packet(seq, 400));
    }

    std::vector<std::int32_t> heard;
    while (heard.empty() || heard.back() != kPackets - 1) {
        const auto f = v.benVoice->readFrame();
        ASSERT_EQ(f.header.command, wire::ForwardedVoiceCode);
        heard.push_back(i32At(f.payload));
    }
    EXPECT_LT(heard.size(), 60u);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(std::adjacent_find(heard.begin(), heard.end()), heard.end());

    const auto later = packet(kPackets);
    v.modVoice->sendFrame(wire::VoicePacketCode, later);
    expectVoice(*v.benVoice, v.mod->userId(), later);
}
