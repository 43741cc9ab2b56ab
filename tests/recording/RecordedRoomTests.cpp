// Recordings of real clients by the real room server: what the moderator's client sees of the recorder, the file
// the server wrote as the player reads it, the HTTP endpoint that serves it, and playing it from its link while it
// arrives.

#include "recording/Playback.h"
#include "recording/RecorderControl.h"

#include "chat/ChatSession.h"
#include "net/HttpClient.h"
#include "platform/audio/FileAudio.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"
#include "wire/MessageCodes.h"
#include "wire/TextRecord.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace recording;
using testing_support::RoomServerProcess;
using testing_support::SessionClient;
using testing_support::waitUntil;
using wire::code;
using wire::Msg;

namespace {

// A client in the demo room with chat and, for the moderator, the recorder control.
struct Member {
    // The chat subsystem is added to the client's TDM at construction. Every Recording window
    // message is kept as a (w, l) pair, which tests compare with notice kinds and codes.
    explicit Member(const QString& link)
        : client(link), chat(client.tdm().addSubsystem<chat::TChatSession>(client.tdm())) {
        QObject::connect(&client.bridge(), &protocol::EventBridge::windowMessage, &client.bridge(),
                         [this](protocol::WM m, qintptr w, qintptr l) {
                             if (m == protocol::WM::Recording)
                                 notices.emplace_back(int(w), int(l));
                         });
    }
    void say(const QString& text) {
        // The public chat is selected before sending, so the line goes to the whole room.
        chat.chat().selectPublic();
        chat.chat().sendChatText(text);
    }
    bool heard(const QString& text) {
        // Waits until the text appears on chat page 0.
        return waitUntil([&] {
            const QTextDocument* page = chat.chat().pages().findPage(0);
            return page && page->toPlainText().contains(text);
        });
    }
    SessionClient client;
    chat::TChatSession& chat;
    std::vector<std::pair<int, int>> notices;
};

// Records ann's and the moderator's lines; returns the finished file's path.
QString recordTwoLines(RoomServerProcess& server) {
    Member mod(server.joinLink(0));
    Member ann(server.joinLink(1));
    // The recorder control is added before the room is entered.
    auto& recorder = mod.client.tdm().addSubsystem<TRecorderControl>(mod.client.tdm());
    EXPECT_TRUE(mod.client.enterRoom() && ann.client.enterRoom());
    recorder.startRecording();
    EXPECT_TRUE(waitUntil([&] { return recorder.recording(); }));
    ann.say(QStringLiteral("hello from Ann"));
    EXPECT_TRUE(mod.heard(QStringLiteral("hello from Ann")));
    mod.say(QStringLiteral("welcome to the lesson"));
    EXPECT_TRUE(mod.heard(QStringLiteral("welcome to the lesson")));

    // A second start that reaches the server anyway: 42, and the client still believes one runs.
    QSignalSpy stopped(&recorder, &TRecorderControl::showStopped);
    // Sends a default start record straight on the wire, bypassing the client's own state, so the
    // server gets a start while one is already running.
    wire::RecorderStartRecord again;
    mod.client.tdm().send(code(Msg::msgRecorder96), {again.raw()});
    EXPECT_TRUE(waitUntil([&] { return mod.notices.size() == 2; }));
    // The second notice is NotStarted with code 42. The client keeps reporting that it is
    // recording, even though showStopped was emitted once.
    EXPECT_EQ(mod.notices.back(), std::make_pair(int(TRecorderNotice::NotStarted), 42));
    EXPECT_TRUE(recorder.recording());
    EXPECT_EQ(stopped.count(), 1);

    recorder.stopRecording();
    EXPECT_TRUE(waitUntil([&] { return !recorder.recording(); }));
    // Three notices in all: Started, the refused start, and Stopped.
    EXPECT_TRUE(waitUntil([&] { return mod.notices.size() == 3; }));
    EXPECT_EQ(mod.notices.front(), std::make_pair(int(TRecorderNotice::Started), 0));
    EXPECT_EQ(mod.notices.back(), std::make_pair(int(TRecorderNotice::Stopped), 0));
    const QDir dir(server.dataDir() + QStringLiteral("/recordings"));
    QString file;
    // The wait lasts until exactly one 1001-*.al7 file exists under the data directory's
    // recordings folder and its header reads as finished. So callers always get a completed
    // recording, or an empty path if the wait times out.
    EXPECT_TRUE(waitUntil([&] {
        const QStringList names = dir.entryList({QStringLiteral("1001-*.al7")});
        if (names.size() != 1)
            return false;
        file = dir.filePath(names.front());
        auto source = TRecordingSource::open(file, false);
        const auto header = source ? readRecordingHeader(*source) : std::nullopt;
        return header && header->finished();
    }));
    return file;
}

QString textOf(const TRecord& r) {
    // Skips the message header, reads the text record, and trims the result.
    wire::ByteReader in(std::span(*r.frame).subspan(wire::MessageHeader::kSize));
    return QString::fromStdU16String(wire::TextRecord::read(in).utf16()).trimmed();
}

} // namespace

TEST(RecordedRoom, TheServersFileIsWhatThePlayerReads) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QString file = recordTwoLines(server);
    ASSERT_FALSE(file.isEmpty());

    auto source = TRecordingSource::open(file, false);
    const auto header = *readRecordingHeader(*source);
    // The finished header's EndOffset equals the file's size.
    EXPECT_EQ(header.endOffset(), source->available());
    TRecordReader reader(source, header);
    std::vector<std::uint16_t> codes;
    QStringList lines;
    double previous = 0;
    TRecord r;
    // Reads until the first outcome that is not a Record. The checks after the loop confirm that
    // this happened exactly at EndOffset.
    while (reader.next(r) == TReadOutcome::Record) {
        codes.push_back(r.header.command);
        // Send times never go down from one record to the next.
        EXPECT_GE(r.header.sentAt, previous);
        previous = r.header.sentAt;
        if (r.header.command == code(Msg::msgText))
            lines << textOf(r);
        if (r.index == 1) {
            // The first record's payload length is expected to be 54 + 1430 + 1119 = 2603 bytes.
            EXPECT_EQ(r.header.length, 54 + 1430 + 1119);
        }
        if (r.header.command == code(Msg::msgParticipantList)) {
            // The first i32 after the 22-byte message header is the participant count.
            EXPECT_EQ(wire::ByteReader(std::span(*r.frame).subspan(22)).i32(), 3); // two members and the robot
        }
    }
    EXPECT_EQ(reader.position(), header.endOffset());
    // The header's record count matches the number of records read.
    EXPECT_EQ(codes.size(), header.recordCount());
    // The entry state first, then what went to the whole room; never the recorder's own join or leave.
    const std::vector<std::uint16_t> entry = {75, 2, 115, 79, 81, 119, 128, 139, 162};
    ASSERT_GE(codes.size(), entry.size());
    EXPECT_EQ(std::vector<std::uint16_t>(codes.begin(), codes.begin() + 9), entry);
    // Codes 153 and 13 must not appear anywhere in the file.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 153), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 13), 0);
    EXPECT_EQ(lines, (QStringList{"hello from Ann", "welcome to the lesson"}));
}

TEST(RecordedRoom, ServedOverHttpListedAndPlayedFromItsLinkWhileItArrives) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QString file = recordTwoLines(server);
    ASSERT_FALSE(file.isEmpty());
    const QString name = QFileInfo(file).fileName();
    // All HTTP requests go to the server's loopback port under /recordings/.
    const std::string base = "http://127.0.0.1:" + std::to_string(server.httpPort()) + "/recordings/";

    EXPECT_EQ(net::httpHeadStatus(base + name.toStdString()), 200);
    EXPECT_EQ(net::httpHeadStatus(base + "1001-20200101-000000.al7"), 404);
    // %2F decodes to a slash, so this name points outside the recordings folder; it must get 404
    // just like an unknown file.
    EXPECT_EQ(net::httpHeadStatus(base + "..%2Frooms.sqlite"), 404);
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    // Fetching the folder itself returns the listing page, which is saved to a file and searched
    // for the link and the room name.
    ASSERT_TRUE(net::httpDownload(base, page.toStdString(), {}).ok);
    QFile html(page);
    html.open(QIODevice::ReadOnly);
    const QString listed = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(
        listed.contains(QStringLiteral("AUR7URL://127.0.0.1:%1/recordings/%2").arg(server.httpPort()).arg(name)));
    EXPECT_TRUE(listed.contains(QStringLiteral("1001 Demo Classroom")));

    QProcess list;
    // With --list-recordings, the daemon prints the link of the single recording, using the port
    // given by --http-port rather than the running server's port.
    list.start(
        RoomServerProcess::binary(QStringLiteral("aulora-roomd")),
        {server.dataDir(), QStringLiteral("--list-recordings"), QStringLiteral("--http-port"), QStringLiteral("9999")});
    ASSERT_TRUE(list.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(list.readAllStandardOutput()).trimmed(),
              QStringLiteral("AUR7URL://127.0.0.1:9999/recordings/") + name);

    // The link as a web page might spell it: the capitals answer 404, the lower-cased address is fetched.
    const QString link =
        QStringLiteral("AUR7URL://127.0.0.1:%1/RECORDINGS/%2").arg(server.httpPort()).arg(name.toUpper());
    SessionClient viewer(link);
    auto& chat = viewer.tdm().addSubsystem<chat::TChatSession>(viewer.tdm());
    TPlayback::Options options;
    options.audio = platform::makeFileAudioBackend({.paceFactor = 0.01});
    auto& playback = viewer.tdm().addSubsystem<TPlayback>(viewer.tdm(), options);
    QSignalSpy ended(&playback, &TPlayback::ended);
    QSignalSpy download(&playback, &TPlayback::downloadProgress);
    // Playback starts from the link that the SessionClient was created with.
    playback.startFromCommandLine();
    ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }, 30000)) << playback.status().toStdString();
    // No prompt box was raised during playback.
    EXPECT_TRUE(viewer.prompt().boxes.empty());
    // The downloaded copy ends in .tm7, while the server's file ends in .al7.
    EXPECT_TRUE(playback.fileName().endsWith(QStringLiteral(".tm7")));
    ASSERT_FALSE(download.isEmpty());
    // In the last progress report, received equals total, and total equals the size of the
    // server's file.
    EXPECT_EQ(download.last().at(0).toLongLong(), download.last().at(1).toLongLong());
    EXPECT_EQ(download.last().at(1).toLongLong(), QFileInfo(file).size());
    const QString shown = chat.chat().pages().findPage(0)->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("hello from Ann")) &&
                shown.contains(QStringLiteral("welcome to the lesson")));
    // The search ignores case: "LESSON" finds exactly one line.
    const auto hits = playback.searchIndex()->search(QStringLiteral("LESSON"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].text, QStringLiteral("welcome to the lesson"));
}
