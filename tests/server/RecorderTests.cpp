// The session recorder against the real server: who may run it, the robot joining, listed and leaving, the
// statuses of a second start and stop, the recorder password, and the codec kept while a recording runs.

#include "Classroom.h"

#include "kit/FastAccounts.h"
#include "server/recording/RecordingHttp.h"
#include "server/recording/SessionRecorder.h"
#include "wire/MessageCodes.h"
#include "wire/RecordingFile.h"
#include "wire/ShareRecords.h"

#include <sqlite3.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

using namespace roomdtest;

namespace {

// The user id the server gives the recorder's robot in joins, lists and leaves.
constexpr std::int32_t kRobot = roomd::TSessionRecorder::kRobotUserId;

// Opens the shared demo server's database directly. The busy timeout lets the write wait up to 5
// seconds while the running server holds the file.
void sql(const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((TDemoServer::shared().folder.dir() / "rooms.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;
    sqlite3_close(db);
}

void allowRecording(std::int32_t room) {
    sql("UPDATE rooms SET recording_allowed = 1 WHERE number = " + std::to_string(room));
}

wire::Bytes startPayload(const std::string& name, const std::string& password = "") {
    wire::RecorderStartRecord r;
    r.setUserName(name);
    r.setPassword(password);
    return {r.raw().begin(), r.raw().end()};
}

// The answer to a request with its code; frames to everybody that come first are skipped.
TFrameIn answer(TRawClient& c, std::uint16_t code) {
    // Reads on until a frame with this code addressed to this client arrives. There is no time
    // limit of its own beyond what readFrame does.
    for (;;) {
        TFrameIn f = c.readFrame();
        if (f.header.command == code && f.header.userId == c.userId())
            return f;
    }
}

// The header of the room's recording and its file name.
std::optional<std::pair<wire::RecordingHeader, std::string>> newestRecording(std::int32_t room) {
    // Looks at files named with the room number and a dash, and keeps the last one in directory
    // order whose header parses.
    std::optional<std::pair<wire::RecordingHeader, std::string>> newest;
    for (const auto& entry : std::filesystem::directory_iterator(TDemoServer::shared().folder.dir() / "recordings")) {
        if (entry.path().filename().string().rfind(std::to_string(room) + "-", 0) != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        wire::Bytes bytes(wire::kRecordingHeaderSize);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        if (const auto header = wire::readRecordingHeader(bytes))
            newest.emplace(*header, entry.path().filename().string());
    }
    return newest;
}

// The finished recording of the room: its file name and the codes of its records, waited for.
std::pair<std::string, std::vector<std::uint16_t>> finishedRecording(std::int32_t room) {
    // Polls every 10 ms, up to 500 times (about 5 seconds). If no finished recording appears, it
    // returns an empty name and no codes.
    std::optional<std::pair<wire::RecordingHeader, std::string>> recording;
    for (int i = 0; i < 500 && !(recording && recording->first.finished()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        recording = newestRecording(room);
    }
    if (!recording || !recording->first.finished())
        return {};
    std::ifstream in(TDemoServer::shared().folder.dir() / "recordings" / recording->second, std::ios::binary);
    const wire::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::uint16_t> codes;
    // Each record is a message header followed by its length in bytes. The walk stops when a whole
    // header no longer fits.
    for (std::size_t at = wire::kRecordingHeaderSize; at + wire::MessageHeader::kSize <= bytes.size();) {
        const auto h = wire::MessageHeader::parse(std::span(bytes).subspan(at, wire::MessageHeader::kSize));
        codes.push_back(h.command);
        at += wire::MessageHeader::kSize + std::size_t(h.length);
    }
    return {recording->second, codes};
}

} // namespace

TEST(Recorder, OnlyModeratorsOfRoomsThatAllowRecordingRunIt) {
    TClassroom c; // a fresh room, which does not allow recording
    c.mod->sendFrame(96, startPayload("Robot"));
    // The moderator is refused with 31 while the room does not allow recording.
    EXPECT_EQ(answer(*c.mod, 96).header.status, 31);
    allowRecording(c.room);
    c.ann->sendFrame(96, startPayload("Robot"));
    // Once recording is allowed, a participant is still refused with 31 for both start (96) and
    // stop (97), and Ben hears nothing.
    EXPECT_EQ(answer(*c.ann, 96).header.status, 31);
    c.ann->sendFrame(97);
    EXPECT_EQ(answer(*c.ann, 97).header.status, 31);
    expectNothingPending(*c.ben);
}

TEST(Recorder, TheRobotJoinsIsListedRecordsAndLeaves) {
    TClassroom c;
    allowRecording(c.room);
    c.mod->sendFrame(96, startPayload("Lesson Recorder"));
    // Every member, the moderator included, gets the robot's join before the moderator's status 0
    // answer, which answer() then finds.
    for (TRawClient* x : c.all()) {
        const auto joined = expectFrame(*x, 153, kRobot);
        wire::ByteReader r(joined.payload);
        wire::ParticipantRecord robot;
        robot.read(r);
        EXPECT_EQ(robot.displayName(), "Lesson Recorder");
    }
    EXPECT_EQ(answer(*c.mod, 96).header.status, 0);
    // Listed with the participants while it records.
    c.ann->sendFrame(2);
    const auto list = answer(*c.ann, 2);
    // Four members now, and the robot's record is the fourth: after the count's slot it starts at
    // 761 * 4.
    EXPECT_EQ(i32At(list.payload), 4);
    EXPECT_EQ(i32At(list.payload, 761 * 4), kRobot);

    c.mod->sendFrame(96, startPayload("Another"));
    // A second start while recording is answered with status 42.
    EXPECT_EQ(answer(*c.mod, 96).header.status, 42);
    // The recording keeps the codec its first record names.
    c.mod->sendFrame(124, i32Payload(1));
    // A codec change is refused with 42 while the recording runs. Code 98 then answers 0 each time
    // the recording runs, and 45 once it has stopped.
    EXPECT_EQ(answer(*c.mod, 124).header.status, 42);
    c.mod->sendFrame(98);
    EXPECT_EQ(answer(*c.mod, 98).header.status, 0);
    c.mod->sendFrame(98);
    EXPECT_EQ(answer(*c.mod, 98).header.status, 0);

    c.mod->sendFrame(97);
    // Stopping makes the others see the robot leave; answer() skips the moderator's copy of the
    // leave.
    for (TRawClient* x : {c.ann.get(), c.ben.get()})
        expectFrame(*x, 13, kRobot);
    EXPECT_EQ(answer(*c.mod, 97).header.status, 0);
    c.mod->sendFrame(97);
    // A second stop is answered with 45.
    EXPECT_EQ(answer(*c.mod, 97).header.status, 45);
    c.mod->sendFrame(98);
    EXPECT_EQ(answer(*c.mod, 98).header.status, 45);

    // The file is finished soon after (the disk thread closes it).
    std::optional<std::pair<wire::RecordingHeader, std::string>> recording;
    // Waits up to about 5 seconds for the header to show the recording finished.
    for (int i = 0; i < 500 && !(recording && recording->first.finished()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        recording = newestRecording(c.room);
    }
    ASSERT_TRUE(recording && recording->first.finished());
    const wire::RecordingHeader& header = recording->first;
    EXPECT_EQ(header.room(), c.room);
    EXPECT_EQ(header.recorderName(), "Lesson Recorder");
    EXPECT_GE(header.recordCount(), 9u); // the entry state at least

    // Served whole and by ranges, as a player streaming it asks.
    const auto path = TDemoServer::shared().folder.dir() / "recordings" / recording->second;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    httplib::Client http("127.0.0.1", TDemoServer::shared().process->httpPort());
    const std::string url = "/recordings/" + recording->second;
    const auto whole = http.Get(url);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, bytes);
    // The open-ended range from byte 740 gives 206, with a Content-Range naming the last byte and
    // the total size.
    const auto tail = http.Get(url, {{"Range", "bytes=740-"}});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->body, bytes.substr(740));
    EXPECT_EQ(tail->get_header_value("Content-Range"),
              "bytes 740-" + std::to_string(bytes.size() - 1) + "/" + std::to_string(bytes.size()));
    // A range starting at the file's size is answered with 416.
    const auto beyond = http.Get(url, {{"Range", "bytes=" + std::to_string(bytes.size()) + "-"}});
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->status, 416);
}

TEST(RecordingHttp, RangesAndLinkHosts) {
    struct TRangeCase {
        const char* header;
        std::uint64_t size;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> range;
        bool satisfiable;
    };
    using R = std::pair<std::uint64_t, std::uint64_t>;
    // A result is {start, length}. An end past the size is cut back (990-5000 gives {990, 10}),
    // and -10 gives the last 10 bytes. Ranges that start at or past the end, -0, and any range on
    // an empty file are unsatisfiable. Malformed, reversed, multiple or non-byte ranges give no
    // range but stay satisfiable.
    const TRangeCase ranges[] = {
        {"bytes=0-99", 1000, R{0, 100}, true},       {"bytes=990-", 1000, R{990, 10}, true},
        {"bytes=990-5000", 1000, R{990, 10}, true},  {"bytes=-10", 1000, R{990, 10}, true},
        {"bytes=-5000", 1000, R{0, 1000}, true},     {"bytes=1000-", 1000, std::nullopt, false},
        {"bytes=-0", 1000, std::nullopt, false},     {"bytes=5-1", 1000, std::nullopt, true},
        {"bytes=0-1,5-6", 1000, std::nullopt, true}, {"items=0-1", 1000, std::nullopt, true},
        {"bytes=x-1", 1000, std::nullopt, true},     {"bytes=-", 1000, std::nullopt, true},
        {"bytes=0-", 0, std::nullopt, false},
    };
    for (const auto& c : ranges) {
        SCOPED_TRACE(c.header);
        bool satisfiable = true;
        EXPECT_EQ(roomd::byteRange(c.header, c.size, satisfiable), c.range);
        EXPECT_EQ(satisfiable, c.satisfiable);
    }
    // A Host without a port gets the listen port; a Host with a port keeps it; an invalid host or
    // port falls back to the listen address.
    EXPECT_EQ(roomd::linkHost("example.org", "127.0.0.1", 8080), "example.org:8080");
    EXPECT_EQ(roomd::linkHost("example.org:81", "127.0.0.1", 8080), "example.org:81");
    EXPECT_EQ(roomd::linkHost("[::1]", "127.0.0.1", 8080), "[::1]:8080");
    EXPECT_EQ(roomd::linkHost("<script>", "127.0.0.1", 8080), "127.0.0.1:8080");
    EXPECT_EQ(roomd::linkHost("a.org:8x", "127.0.0.1", 8080), "127.0.0.1:8080");
    // A wildcard listen address becomes the loopback address, and IPv6 is bracketed.
    EXPECT_EQ(roomd::listenHost("0.0.0.0"), "127.0.0.1");
    EXPECT_EQ(roomd::listenHost("::1"), "[::1]");
    // The recorder name is escaped in the list page.
    EXPECT_NE(roomd::recordingListPage({{"1-20200101-000000.al7", 1, "<b>&"}}, "h:1").find("&lt;b&gt;&amp;"),
              std::string::npos);
}

TEST(Recorder, TheRoomsRecorderPasswordIsChecked) {
    TClassroom c;
    allowRecording(c.room);
    // Stores the hash of "secret" as this room's recorder password, right in the database.
    sql("INSERT INTO room_recorders (room, password_hash) VALUES (" + std::to_string(c.room) + ", '" +
        fastHash("secret") + "')");
    c.mod->sendFrame(96, startPayload("Robot", "wrong"));
    // A wrong password is answered with status 1; the right one with 0.
    EXPECT_EQ(answer(*c.mod, 96).header.status, 1);
    c.mod->sendFrame(96, startPayload("Robot", "secret"));
    EXPECT_EQ(answer(*c.mod, 96).header.status, 0);
    c.mod->sendFrame(97);
    EXPECT_EQ(answer(*c.mod, 97).header.status, 0);
}

// A share's frames reach each viewer past the room's broadcast; the recording has them too, and a recorder that
// starts while a share runs begins with the share's start and asks the sharer for a key frame.
TEST(Recorder, RecordsAShareThatRunsWhenItStarts) {
    TClassroom c;
    allowRecording(c.room);
    wire::ShareInfo info = wire::ShareInfo::withDefaults();
    info.setPixelFormat(wire::kPixels8);
    info.setCapture(0, 0, 640, 480);
    info.setFrameSize(640, 480);
    info.setTitle("Desktop");
    wire::ByteWriter start;
    info.write(start);
    const auto kStart = wire::code(wire::Msg::StartShare);
    c.mod->sendFrame(kStart, start.buffer());
    // The share start reaches every member, the sharer included.
    for (TRawClient* x : c.all())
        expectFrame(*x, kStart, c.mod->userId());

    c.mod->sendFrame(96, startPayload("Robot"));
    // A recorder starting during a share first sends the sharer a frame with the share-start code
    // addressed to it, and only then the answer to 96.
    EXPECT_EQ(answer(*c.mod, kStart).header.status, 0); // the key frame asked for
    EXPECT_EQ(answer(*c.mod, 96).header.status, 0);
    wire::FrameHeader frame;
    frame.setKeyFrame(true);
    frame.setBodyBytes(16);
    wire::ByteWriter w;
    frame.write(w);
    w.bytes(wire::Bytes(16, 7));
    const auto kFrame = wire::code(wire::Msg::ScreenFrame);
    c.mod->sendFrame(kFrame, w.buffer());
    // The robot's join was sent before this frame, so Ann reads it first.
    expectFrame(*c.ann, 153, kRobot);
    expectFrame(*c.ann, kFrame, c.mod->userId());
    c.mod->sendFrame(97);
    EXPECT_EQ(answer(*c.mod, 97).header.status, 0);

    const auto [name, codes] = finishedRecording(c.room);
    ASSERT_FALSE(codes.empty());
    // The recording holds the share's start, and the screen frame comes after it.
    const auto shareStart = std::find(codes.begin(), codes.end(), kStart);
    EXPECT_NE(shareStart, codes.end());
    EXPECT_NE(std::find(shareStart, codes.end(), kFrame), codes.end());
}
