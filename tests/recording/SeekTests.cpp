// Instant seeking through the headless engine with the real subsystem cores: wherever a seek lands, from a saved
// state or by reading on, the session looks exactly as it did when playing straight through to that record.

#include "recording/RecordingKit.h"
#include "recording/SessionPlayer.h"

#include "chat/ChatSession.h"
#include "platform/audio/FileAudio.h"
#include "session/Participants.h"
#include "session/RoomView.h"
#include "support/SessionClient.h"
#include "whiteboard/WhiteBoards.h"
#include "wire/BoardRecords.h"
#include "wire/MessageCodes.h"

#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace recording;
using namespace recording_testing;
using wire::code;
using wire::Msg;

namespace {

// Builds a PaintObjectUpdate payload that deletes object objectId on the board, with an empty
// object stream. The lesson uses it at i == 18 on object 3, which is the stroke drawn at i == 2.
wire::Bytes deletion(std::int32_t userId, std::int32_t objectId, std::int32_t board) {
    wire::ObjectRecord record;
    record.setUserId(userId);
    record.setUpdateType(wire::ObjectRecord::Deleted);
    record.setBoardIndex(board);
    record.setObjectId(objectId);
    wire::ByteWriter w;
    wire::writeBoardObject(w, record, {});
    return w.take();
}

// The msgJoinedWithStatus payload is a participant record followed by a status record for the same
// user id. The lesson uses it at i == 10 to bring in Cid (9).
wire::Bytes joined(std::int32_t id, const std::string& name) {
    wire::ParticipantRecord p;
    p.setUserId(id);
    p.setDisplayName(name);
    wire::ParticipantStatusRecord s;
    s.setUserId(id);
    wire::ByteWriter w;
    p.write(w);
    s.write(w);
    return w.take();
}

// Builds a payload that is a single 32-bit integer, used for the motion mask, the board to show
// and the view to switch to.
wire::Bytes i32(std::int32_t v) {
    wire::ByteWriter w;
    w.i32(v);
    return w.take();
}

// A session with everything a seek must put back: participants coming and going with motions, chat lines and a
// clear, strokes, a text object, a deleted object, a second board, the board shown and the main view.
TRecordingBuilder lesson() {
    TRecordingBuilder b;
    // At time 0 the recording gets the room entry with codec index 0, then Ann (7) and Ben (8),
    // then board 1.
    b.roomEntry(0)
        .add(code(Msg::msgParticipantList), 0, participantList({{7, "Ann"}, {8, "Ben"}}))
        .add(code(Msg::msgBoardList), 0, boardList(1, "Whiteboard"));
    // The loop runs from t = 1 in 0.5 s steps. Each pass adds a chat line, a stroke and a voice
    // packet, and some passes add the extra records below.
    double t = 1;
    for (int i = 0; i < 40; ++i, t += 0.5) {
        // Chat authors alternate between 7 and 8 on i % 2.
        b.chat(QStringLiteral("line %1").arg(i), t, 7 + i % 2);
        // Stroke object ids run 1 to 40 on board 1, all by user 7.
        b.add(code(Msg::PaintObjectUpdate), t, strokeUpdate(7, i + 1, 1, {{i, i}, {i + 10, i * 2}, {i + 40, i}}), 7);
        // Voice packets go to the voice player when playing, and are dropped while seeking (see
        // routeRecord in RulesTests). They must therefore leave nothing in look().
        b.voice(8, t);
        if (i == 10)
            b.add(code(Msg::msgJoinedWithStatus), t, joined(9, "Cid"));
        if (i == 12)
            b.add(code(Msg::msgMotion), t, i32(1), 9);
        // The text object reuses object id 1, but its author is user 8, not 7.
        if (i == 15)
            b.add(code(Msg::PaintObjectUpdate), t, textUpdate(8, 1, 1, QStringLiteral("Exam on Friday")), 8);
        if (i == 18)
            b.add(code(Msg::PaintObjectUpdate), t, deletion(7, 3, 1), 7);
        if (i == 20)
            b.add(code(Msg::msgChatClear), t);
        if (i == 25)
            b.add(code(Msg::msgBoardList), t, boardList(2, "Second")).add(code(Msg::ShowBoard), t, i32(2));
        // Ben (8) leaves, then the view switches to 1. The switch reaches look() only through
        // viewChanged into m_shownView.
        if (i == 30)
            b.add(code(Msg::msgLeft), t, {}, 8).add(code(Msg::msgViewSwitch), t, i32(1));
    }
    return b;
}

class SeekTest : public ::testing::Test {
protected:
    // m_dir, m_path and m_client must stay declared in this order, because each one is built from
    // the one before. The client opens the file that lesson() has just written.
    SeekTest() : m_path(m_dir.filePath(QStringLiteral("s.al7"))), m_client(lesson().writeTo(m_path)) {
        protocol::TDM& tdm = m_client.tdm();
        tdm.settings().ShowChatTiming = false;
        m_participants = &tdm.addSubsystem<session::TParticipants>(tdm);
        m_view = &tdm.addSubsystem<session::TRoomView>(tdm);
        m_chat = &tdm.addSubsystem<chat::TChatSession>(tdm);
        m_boards = &tdm.addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm);
        // m_shownView stays 0 until the room view reports a change.
        QObject::connect(m_view, &session::TRoomView::viewChanged, m_view, [this](int v) { m_shownView = v; });
        auto source = TRecordingSource::open(m_path, false);
        m_player = std::make_unique<TSessionPlayer>(tdm, source, *readRecordingHeader(*source),
                                                    platform::makeFileAudioBackend({.paceFactor = 0.01}), 7);
    }

    // Everything a viewer sees of the session, as text.
    QString look() const {
        // Participants are listed in model order, each with its motion mask.
        QStringList parts;
        for (int i = 0; i < m_participants->model().participantCount(); ++i) {
            const auto* e = m_participants->model().entryAt(i);
            parts << QStringLiteral("user %1 motion %2").arg(e->uid()).arg(e->motionMask());
        }
        // Only chat page 0 is compared. A missing page reads as an empty string.
        const QTextDocument* page = m_chat->chat().pages().findPage(0);
        parts << (page ? page->toPlainText() : QString());
        // Each board is listed with its title, followed by its objects in the order the board
        // returns them.
        for (const auto& board : m_boards->Boards()) {
            parts << QStringLiteral("board %1 %2").arg(board->Index()).arg(board->BoardTitle);
            for (const auto& o : board->Objects())
                parts << QStringLiteral("%1/%2 kind %3 points %4 %5")
                             .arg(o->UserId())
                             .arg(o->ObjectId())
                             .arg(int(o->Kind()))
                             .arg(o->Points().size())
                             .arg(o->Text());
        }
        parts << QStringLiteral("shown %1 view %2").arg(m_boards->currentIndex()).arg(m_shownView);
        return parts.join(u'\n');
    }

    QTemporaryDir m_dir;
    QString m_path;
    testing_support::SessionClient m_client;
    session::TParticipants* m_participants;
    session::TRoomView* m_view;
    chat::TChatSession* m_chat;
    whiteboard::TXAuloraWhiteBoards* m_boards;
    int m_shownView = 0;
    std::unique_ptr<TSessionPlayer> m_player;
};

} // namespace

TEST_F(SeekTest, ASeekAnywhereRebuildsTheSessionAsPlayingStraightThroughDid) {
    // looks[k] is the session after k records have played, so looks[0] is before any step and
    // indexes match seek targets.
    std::vector<QString> looks{look()};
    while (m_player->step() == TReadOutcome::Record)
        looks.push_back(look());
    const auto count = static_cast<std::uint32_t>(looks.size() - 1);
    ASSERT_EQ(count, lesson().count());
    // One saved state exists from the start, plus one per seven records. For example, 60 records
    // give 1 + 60 / 7 = 9.
    EXPECT_EQ(m_player->savedStates().count(), 1 + count / 7);
    // The middle and the end must differ; otherwise a seek that changed nothing could still match.
    EXPECT_NE(looks[count], looks[count / 2]);

    // Back to saved states and between them, forward across them, to the start and to the end.
    for (const std::uint32_t target : {count / 2, 3u, count, 0u, 50u, 51u, 49u, count - 1, 14u, 100u, 1u}) {
        SCOPED_TRACE(target);
        // seek returns the record index it reached, which must be the one asked for.
        EXPECT_EQ(m_player->seek(target), target);
        EXPECT_EQ(look(), looks[target]);
    }
}

TEST_F(SeekTest, SeekingForwardIntoWhatWasNeverPlayedSavesStatesOnTheWay) {
    // On a fresh player, nothing past the start has been played yet, so this seek reads records 1
    // to 60 and saves 9 states along the way.
    EXPECT_EQ(m_player->seek(60), 60u);
    EXPECT_EQ(m_player->savedStates().count(), 1u + 60 / 7);
    const QString at60 = look();
    // Going back and forward again must land on the same look as the first forward seek.
    m_player->seek(10);
    m_player->seek(60);
    EXPECT_EQ(look(), at60);
}
