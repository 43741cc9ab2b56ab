// The paced player thread against a playback hub: pacing measured with a clock the test controls, "Buffering"
// while bytes are missing, seeks in fast mode and the slider's release semantics, records that never reach the
// dispatcher, voice decoders shared by talkers, and nothing sent.

#include "recording/PlayerThread.h"
#include "recording/RecordingKit.h"

#include "platform/audio/FileAudio.h"
#include "polls/PollSession.h"
#include "protocol/TDM.h"
#include "support/SessionClient.h"
#include "wire/MessageCodes.h"
#include "wire/PollRecords.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace recording;
using namespace recording_testing;
using testing_support::SessionClient;
using testing_support::waitUntil;
using wire::code;
using wire::Msg;

namespace {

// Pacing waits that return at once, except that the test may hold the long ones until it lets go.
class HeldSleep {
public:
    // Waits of this many milliseconds or more are the ones that holdLongWaits can hold.
    static constexpr int kLong = 5000;

    // Records every requested wait. When holding is on and the wait is long, it blocks on the
    // condition variable until release clears m_hold. m_holding stays true meanwhile, so the test
    // can see that the player thread is parked.
    void operator()(int ms) {
        std::unique_lock lock(m_lock);
        m_asked.push_back(ms);
        if (m_hold && ms >= kLong) {
            m_holding = true;
            m_changed.wait(lock, [this] { return !m_hold; });
            m_holding = false;
        }
    }
    void holdLongWaits() {
        std::lock_guard lock(m_lock);
        m_hold = true;
    }
    /// True while the player thread is held in a long wait.
    bool holding() const {
        std::lock_guard lock(m_lock);
        return m_holding;
    }
    // The flag is cleared under the lock and the notification is sent after the lock is released.
    // Because the wait predicate rechecks m_hold, a release that comes before the thread starts
    // waiting is not lost.
    void release() {
        {
            std::lock_guard lock(m_lock);
            m_hold = false;
        }
        m_changed.notify_all();
    }
    std::vector<int> asked() const {
        std::lock_guard lock(m_lock);
        return m_asked;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<int> m_asked;
    bool m_hold = false;
    bool m_holding = false;
};

class PlayerThreadTest : public ::testing::Test {
protected:
    // m_client is constructed from m_path, which is built from m_dir. The declaration order of
    // those three members below is what makes them initialise in that order.
    PlayerThreadTest() : m_path(m_dir.filePath(QStringLiteral("session.al7"))), m_client(m_path) {
        auto& d = m_client.tdm().dispatcher();
        // Each handler appends the command code, so tests can compare which records reached the
        // dispatcher and in what order.
        for (const Msg m : {Msg::msgText, Msg::BoardPointer, Msg::msgBoardList, Msg::msgPush30, Msg::msgVideoNotice107})
            d.registerHandler(code(m), [this](const protocol::Message& msg) {
                dispatched.push_back(static_cast<int>(msg.header.command));
            });
    }

    ~PlayerThreadTest() override {
        // Releasing the sleep before stop lets a player thread that is held in a long wait get out
        // of it.
        sleep.release();
        if (m_player)
            m_player->stop();
    }

    // Starts playing what the builder wrote; `available` bytes of it for a streamed recording (-1: a file).
    void play(const TRecordingBuilder& b, std::int64_t available = -1, std::uint32_t saveEvery = 1000) {
        b.writeTo(m_path);
        // A non-negative available makes the source streamed and limits what the player can read;
        // -1 opens it as a complete file.
        m_source = TRecordingSource::open(m_path, available >= 0);
        if (available >= 0)
            m_source->setAvailable(available);
        const auto bytes = b.bytes();
        m_header = *wire::readRecordingHeader(bytes);
        m_target.saveInitial(wire::kRecordingHeaderSize, 0);
        TPlayerEvents events;
        events.status = [this](const QString& s) {
            std::lock_guard lock(m_lock);
            statuses << s;
        };
        events.position = [this](std::uint32_t index, bool fromSeek, std::uint32_t, const QString&) {
            std::lock_guard lock(m_lock);
            positions.emplace_back(index, fromSeek);
        };
        events.ended = [this] { m_ended = true; };
        TPlayerOptions options;
        options.saveEvery = saveEvery;
        options.bufferingRetryMs = 50;
        // The clock always reports the same instant, so pacing depends only on the recorded times,
        // never on real time passing.
        options.clock.now = [] { return at(-100); };
        // Waits go to HeldSleep, which returns at once unless holding. So the test runs fast, and
        // asked() lists exactly what pacing requested.
        options.clock.sleep = [this](int ms) { sleep(ms); };
        auto voice = std::make_unique<TVoiceDecoders>(0, 3, 0, platform::makeFileAudioBackend({.paceFactor = 0.01}));
        m_player = std::make_unique<TPlayerThread>(m_source, m_header, m_target, m_saved, std::move(voice),
                                                   std::move(events), options);
        m_player->start();
    }
    bool ended(int timeoutMs = 10000) {
        return waitUntil([this] { return m_ended.load(); }, timeoutMs);
    }
    QStringList statusesSeen() {
        std::lock_guard lock(m_lock);
        return statuses;
    }

    QTemporaryDir m_dir;
    QString m_path;
    SessionClient m_client;
    TSavedStates m_saved;
    TPlaybackTarget m_target{m_client.tdm(), m_saved};
    std::shared_ptr<TRecordingSource> m_source;
    wire::RecordingHeader m_header;
    std::unique_ptr<TPlayerThread> m_player;
    HeldSleep sleep;
    std::vector<int> dispatched;
    std::mutex m_lock;
    QStringList statuses;
    std::vector<std::pair<std::uint32_t, bool>> positions;
    std::atomic<bool> m_ended{false};
};

} // namespace

TEST_F(PlayerThreadTest, PacesByTheRecordedTimes) {
    TRecordingBuilder b;
    b.chat(QStringLiteral("a"), 0)
        .chat(QStringLiteral("5 s later"), 5)
        .chat(QStringLiteral("15 s later"), 20)
        .chat(QStringLiteral("earlier"), 19)
        .add(code(Msg::msgBoardList), 25, boardList(2, "Two"))
        .chat(QStringLiteral("half a second later"), 25.5);
    play(b);
    ASSERT_TRUE(ended());
    // Only two waits are asked for, each 10 ms short of its gap: 5000 - 10 = 4990 before the
    // record at 5 s, and 500 - 10 = 490 before the last record, half a second after the board
    // list. The 15 s jump, the step back to 19 s and the 6 s before the board list cause no wait.
    EXPECT_EQ(sleep.asked(), (std::vector<int>{4990, 490}));
    EXPECT_EQ(dispatched.size(), 6u);
    EXPECT_EQ(statusesSeen(), QStringList{QStringLiteral("PLAYING")});
}

TEST_F(PlayerThreadTest, ARecordWhoseHeaderCameBeforeItsBytesPlaysWithoutAWait) {
    TRecordingBuilder first;
    first.chat(QStringLiteral("first"), 0);
    TRecordingBuilder b = first;
    b.chat(QStringLiteral("five seconds later"), 5);
    const auto firstEnd = std::int64_t(first.bytes().size());
    // At first only the second record's 22-byte header is available, so its time is known while
    // its payload is still missing.
    play(b, firstEnd + 22);
    ASSERT_TRUE(waitUntil([this] { return statusesSeen().contains(QStringLiteral("Buffering")); }));
    EXPECT_TRUE(waitUntil([this] { return dispatched.size() == 1; }));
    m_source->setAvailable(std::int64_t(b.bytes().size()));
    ASSERT_TRUE(ended());
    EXPECT_EQ(dispatched.size(), 2u);
    // The header's time was already counted while buffering, so the five-second gap is not waited
    // once the bytes arrive.
    EXPECT_TRUE(sleep.asked().empty());
    EXPECT_EQ(statusesSeen(), (QStringList{"PLAYING", "Buffering", "PLAYING"}));
}

TEST_F(PlayerThreadTest, SeekingBackReplaysInFastModeWithoutVoiceAndPointers) {
    TRecordingBuilder b;
    b.chat(QStringLiteral("1"), 0)
        .add(code(Msg::BoardPointer), 0.1, wire::Bytes(17, 0))
        .voice(7, 0.2)
        .chat(QStringLiteral("4"), 0.3)
        .chat(QStringLiteral("5"), 0.4)
        .chat(QStringLiteral("last"), 9);
    sleep.holdLongWaits(); // the last record's wait holds the thread while the seek is asked for
    play(b);
    // This waits until the player is parked before the 9 s record, so the seek request lands while
    // that record is still pending.
    ASSERT_TRUE(waitUntil([this] { return sleep.holding(); }));
    m_player->requestSeek(4);
    sleep.release();
    ASSERT_TRUE(ended());
    const int chat = code(Msg::msgText), pointer = code(Msg::BoardPointer);
    // The first pass (the voice record never reaches the dispatcher), then records 1 to 4 again without the
    // pointer, then on at normal speed.
    EXPECT_EQ(dispatched, (std::vector<int>{chat, pointer, chat, chat, chat, chat, chat, chat, chat}));
    EXPECT_TRUE(statusesSeen().contains(QStringLiteral("FAST MODE")));
    std::lock_guard lock(m_lock);
    // At least one position report must carry fromSeek true.
    EXPECT_TRUE(std::any_of(positions.begin(), positions.end(), [](const auto& p) { return p.second; }));
}

TEST_F(PlayerThreadTest, ASecondReleaseBeforeTheSeekRanWithdrawsIt) {
    TRecordingBuilder b;
    b.chat(QStringLiteral("1"), 0).chat(QStringLiteral("2"), 0.2).chat(QStringLiteral("3"), 9);
    sleep.holdLongWaits();
    play(b);
    ASSERT_TRUE(waitUntil([this] { return sleep.holding(); }));
    // Both requests arrive before the held thread runs again. The second withdraws the first, so
    // playback goes on with no replay and no fast mode.
    m_player->requestSeek(1);
    m_player->requestSeek(1);
    sleep.release();
    ASSERT_TRUE(ended());
    EXPECT_EQ(dispatched.size(), 3u);
    EXPECT_FALSE(statusesSeen().contains(QStringLiteral("FAST MODE")));
}

TEST_F(PlayerThreadTest, ASeekPastTheDataThatArrivedStopsWhereItEnds) {
    TRecordingBuilder part;
    part.chat(QStringLiteral("1"), 0).chat(QStringLiteral("2"), 0.1).chat(QStringLiteral("3"), 0.2);
    TRecordingBuilder b = part;
    b.chat(QStringLiteral("4"), 0.3).chat(QStringLiteral("5"), 0.4);
    // Only the first three records are available, so the player buffers after them.
    play(b, std::int64_t(part.bytes().size()));
    ASSERT_TRUE(waitUntil([this] { return statusesSeen().contains(QStringLiteral("Buffering")); }));
    // Record 5 lies beyond the available data. The player enters fast mode and is expected to show
    // Buffering a second time where the data ends.
    m_player->requestSeek(5);
    ASSERT_TRUE(waitUntil([this] { return statusesSeen().count(QStringLiteral("Buffering")) == 2; }));
    EXPECT_TRUE(statusesSeen().contains(QStringLiteral("FAST MODE")));
    EXPECT_TRUE(waitUntil([this] { return dispatched.size() == 3; }));
    // The remaining bytes never arrive, so playback never ends by itself and is stopped here.
    m_player->stop();
}

TEST_F(PlayerThreadTest, PushedDocumentsPollsAndWebcamStartsAskNothingAndNothingIsSent) {
    auto& polls = m_client.tdm().addSubsystem<polls::TPollSession>(m_client.tdm());
    QSignalSpy asked(&polls, &polls::TPollSession::pollReceived);
    wire::PollRecord poll;
    poll.setPingType(2);
    poll.setQuestion("Ready?");
    TRecordingBuilder b;
    // The fixture registers handlers for the push and video-notice codes, yet neither may reach
    // them; only the final chat is expected at the dispatcher.
    b.add(code(Msg::msgPush30), 0, wire::Bytes(1028, 0))
        .add(code(Msg::msgVideoNotice107), 0.1, wire::Bytes(8, 0))
        .add(code(Msg::msgPing), 0.2) // answered with a keep-alive in a live room
        .add(code(Msg::msgPoll), 0.25, {poll.raw().begin(), poll.raw().end()})
        .chat(QStringLiteral("after"), 0.3);
    play(b);
    ASSERT_TRUE(ended());
    EXPECT_EQ(dispatched, std::vector<int>{code(Msg::msgText)});
    QCoreApplication::processEvents(); // the window messages the records posted
    EXPECT_EQ(asked.count(), 0);
    protocol::TDM& tdm = m_client.tdm();
    // The client is in playback with no session start, no writer and no connection, so there is
    // nothing through which anything could be sent.
    EXPECT_TRUE(tdm.playback());
    EXPECT_FALSE(tdm.startSession());
    EXPECT_EQ(tdm.writer(), nullptr);
    EXPECT_FALSE(tdm.connected());
}

TEST(VoiceDecoders, ASixthTalkerTakesTheFirstDecoder) {
    TVoiceDecoders voice(0, 3, 0, platform::makeFileAudioBackend({.paceFactor = 0.01}));
    // Five decoder players are shared among the talkers.
    ASSERT_EQ(voice.players().size(), 5u);
    TRecordingBuilder b;
    for (int talker = 11; talker <= 16; ++talker)
        b.voice(talker, talker);
    const wire::Bytes bytes = b.bytes();
    // Walks the frames by hand at a stride of 22 + 65 bytes per voice record, starting right after
    // the file header.
    std::size_t at = wire::kRecordingHeaderSize;
    for (int talker = 11; talker <= 16; ++talker) {
        TRecord r;
        r.header = wire::MessageHeader::parse(std::span(bytes).subspan(at));
        r.frame = std::make_shared<wire::Bytes>(bytes.begin() + long(at), bytes.begin() + long(at + 22 + 65));
        voice.play(r);
        at += 22 + 65;
    }
    // The sixth talker, 16, takes player 0 from talker 11, while players 1 to 4 keep talkers 12 to
    // 15.
    EXPECT_EQ(voice.players()[0]->speaker(), 16);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(voice.players()[std::size_t(i)]->speaker(), 11 + i);
    // Decoding these six records accounts for more than 0.2 seconds of voice.
    EXPECT_GT(voice.voiceSeconds(), 0.2);
}
