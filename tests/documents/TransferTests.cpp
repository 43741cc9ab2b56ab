// The transfer channel between a client and a real aulora-roomd: the exact bytes of an upload, downloads that
// replace or leave nothing, and the server's refusals (duplicates, quotas, rights, strangers).

#include "DocumentsKit.h"

#include "documents/TransferThreads.h"
#include "support/NetTestSupport.h"
#include "support/RecordingRelay.h"
#include "wire/OleDate.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/socket.h>

using namespace doctest;
using namespace documents;
using testing_support::RecordingRelay;
using testing_support::RoomServerProcess;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TransferTest : public ::testing::Test {
protected:
    // The server runs with a 1 MB per-file limit and 2 MB per room, the quotas the refusal test
    // reaches.
    TransferTest() : m_server({QStringLiteral("max_file_mb = 1"), QStringLiteral("max_room_mb = 2")}) {}

    void SetUp() override {
        ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString();
        ASSERT_TRUE(m_moderator.enter());
    }

    // The endpoint comes from the client's session; a non-zero port redirects it, here to a
    // recording relay in front of the server.
    TTransferEndpoint endpoint(DocClient& client, int port = 0) {
        TTransferEndpoint e = sessionEndpoint(client.tdm());
        if (port)
            e.port = port;
        return e;
    }

    // Each call opens a fresh socket. The room id is fixed at 1001, which the record test reads
    // back.
    TTransferResult upload(const QString& path, TTransferEndpoint e, TUploadKind kind = TUploadKind::LibraryFile,
                           const QString& comment = {}, const QString& tag = {}) {
        net::TcpClient socket;
        TUploadRequest request;
        request.path = path;
        request.comment = comment;
        request.tag = tag;
        request.kind = kind;
        request.roomId = 1001;
        return runUpload(socket, e, request);
    }

    TTransferResult download(const QString& name, const QString& target) {
        net::TcpClient socket;
        // Downloads always use the moderator's session.
        return runDownload(socket, endpoint(m_moderator), {name, target, {}});
    }

    RoomServerProcess m_server;
    DocClient m_moderator{m_server.joinLink(kModerator)};
    QTemporaryDir m_files;
};

} // namespace

TEST_F(TransferTest, AnEmptyFileUploadsWithItsRecordAndLength1028) {
    // The relay forwards to the server and keeps what the client sent, so the exact upload bytes
    // can be checked.
    RecordingRelay relay(m_server.port());
    const QString path = makeFile(m_files.path(), QStringLiteral("empty.txt"), 0);
    // The time is taken before the upload, so the record's upload time must be no earlier.
    const double before = wire::oleNow();
    const auto result = upload(path, endpoint(m_moderator, relay.port()), TUploadKind::LibraryFile,
                               QStringLiteral("  a comment  "), QStringLiteral(" a tag "));
    EXPECT_EQ(result.end, TTransferEnd::Done);
    EXPECT_EQ(result.replyCommand, wire::kUploadDoneCode);
    EXPECT_EQ(result.code(), 0);

    const auto bytes = relay.clientBytes();
    ASSERT_EQ(bytes.size(), 32 + 4 + 22 + 1028u); // version record, marker, header, record, no content
    // After the 32-byte version record comes the marker, read big-endian. The header then gives
    // command 16 and a length of 1028, the record alone, because the file is empty.
    wire::ByteReader r(bytes);
    r.skip(32);
    EXPECT_EQ(r.u32be(), 253u);
    const auto h = wire::MessageHeader::read(r);
    EXPECT_EQ(h.command, 16);
    EXPECT_EQ(h.userId, m_moderator.tdm().ownUserId());
    EXPECT_EQ(h.room, m_moderator.tdm().ownRoom());
    EXPECT_EQ(h.length, 1028);
    wire::ResourceRecord rec;
    rec.read(r);
    // A new upload carries id 0 and names the uploader by full name.
    EXPECT_EQ(rec.id(), 0);
    EXPECT_EQ(rec.name(), "empty.txt");
    EXPECT_EQ(rec.path(), path.toStdString());
    EXPECT_EQ(rec.size(), 0);
    EXPECT_EQ(rec.ext(), ".txt");
    EXPECT_EQ(rec.comment(), "a comment");
    EXPECT_EQ(rec.tag(), "a tag");
    EXPECT_EQ(rec.owner(), m_moderator.tdm().ownUser().fullName());
    EXPECT_EQ(rec.roomId(), 1001);
    EXPECT_GE(rec.uploaded(), before);
}

TEST_F(TransferTest, AMissingFileSendsNothing) {
    RecordingRelay relay(m_server.port());
    // The file does not exist, so the run ends NothingSent and the relay receives no byte at all.
    const auto result = upload(m_files.filePath(QStringLiteral("nowhere.pdf")), endpoint(m_moderator, relay.port()));
    EXPECT_EQ(result.end, TTransferEnd::NothingSent);
    EXPECT_EQ(result.code(), 0);
    EXPECT_TRUE(relay.clientBytes().empty());
}

TEST_F(TransferTest, DownloadsReplaceTheTargetAndARefusalLeavesNoFile) {
    // 300000 bytes stays under the 1 MB file limit.
    const QString path = makeFile(m_files.path(), QStringLiteral("notes.pdf"), 300000);
    ASSERT_TRUE(upload(path, endpoint(m_moderator)).ok());

    const QString target = m_files.filePath(QStringLiteral("copy.pdf"));
    // The target already holds 10 bytes, so equal content proves the download replaced it.
    makeFile(m_files.path(), QStringLiteral("copy.pdf"), 10);
    const auto got = download(QStringLiteral("notes.pdf"), target);
    EXPECT_EQ(got.end, TTransferEnd::Done);
    EXPECT_EQ(contentOf(target), contentOf(path));

    const QString missing = m_files.filePath(QStringLiteral("missing.pdf"));
    const auto refused = download(QStringLiteral("no such file.pdf"), missing);
    EXPECT_EQ(refused.end, TTransferEnd::Refused);
    EXPECT_EQ(refused.status, 17);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // The wildcard also catches a partial file left under a related name.
    EXPECT_TRUE(QDir(m_files.path()).entryList({QStringLiteral("missing*")}).isEmpty()); // not even a part
}

TEST_F(TransferTest, TheServerRefusesDuplicatesQuotasAndTheUnentitled) {
    const QString small = makeFile(m_files.path(), QStringLiteral("small.bin"), 600 * 1024);
    // 600 KiB is the first share of the room's 2 MiB.
    ASSERT_TRUE(upload(small, endpoint(m_moderator)).ok());
    // The same name again: refused, nothing replaced.
    EXPECT_EQ(upload(small, endpoint(m_moderator)).status, 16);
    // Over the file quota (1 MiB), and over the room's (2 MiB, 600 KiB used).
    EXPECT_EQ(
        upload(makeFile(m_files.path(), QStringLiteral("big.bin"), 3 * 1024 * 1024), endpoint(m_moderator)).status, 22);
    // 600 plus 900 KiB is 1500 KiB, under 2048, so this succeeds. The next 900 KiB would make 2400
    // KiB, so it gets the same refusal as the file over 1 MiB.
    ASSERT_TRUE(upload(makeFile(m_files.path(), QStringLiteral("second.bin"), 900 * 1024), endpoint(m_moderator)).ok());
    EXPECT_EQ(upload(makeFile(m_files.path(), QStringLiteral("third.bin"), 900 * 1024), endpoint(m_moderator)).status,
              22);

    // A participant has no library rights; a stranger claiming the moderator's id from no session is refused.
    DocClient participant(m_server.joinLink(kParticipant));
    ASSERT_TRUE(participant.enter());
    EXPECT_EQ(upload(small, endpoint(participant)).status, 31);
    // The forged endpoint keeps the moderator's id and session data but claims room 1002.
    TTransferEndpoint forged = endpoint(m_moderator);
    forged.ownUser.setRoom(1002);
    EXPECT_EQ(upload(makeFile(m_files.path(), QStringLiteral("x.bin"), 10), forged).status, 3);
}

// A server that answers a download with another path in its record: the file must still go where it was asked
// to, and nowhere else.
TEST(TransferSafety, ADownloadIsWrittenToTheRequestedPathOnly) {
    QTemporaryDir dir;
    const QString asked = dir.filePath(QStringLiteral("asked.txt"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    // The fake server reads the version record and answers with a 32-length header and 32 more
    // bytes. It then reads the request's marker, header and 773-byte short record. Its command-19
    // reply carries a record naming another path, then the five content bytes.
    nettest::LoopbackServer fake([&](int fd) {
        // Loops because recv may return fewer bytes than asked; an empty string means the peer
        // closed or recv failed.
        auto readN = [fd](std::size_t n) {
            std::string b(n, '\0');
            for (std::size_t got = 0; got < n;) {
                const ssize_t k = ::recv(fd, b.data() + got, n - got, 0);
                if (k <= 0)
                    return std::string();
                got += std::size_t(k);
            }
            return b;
        };
        readN(32); // version record
        wire::MessageHeader ok;
        ok.length = 32;
        wire::Bytes reply = ok.bytes();
        reply.resize(reply.size() + 32);
        nettest::sendAllBytes(fd, std::string(reply.begin(), reply.end()));
        readN(4 + 22 + 773); // marker, header, short record
        wire::ResourceRecord rec;
        rec.setName("x.txt");
        rec.setPath(elsewhere.toStdString());
        rec.setSize(5);
        wire::MessageHeader h;
        h.command = 19;
        // The length counts the short record plus the five bytes of "hello".
        h.length = 773 + 5;
        wire::Bytes out = h.bytes();
        out.insert(out.end(), rec.shortBytes().begin(), rec.shortBytes().end());
        nettest::sendAllBytes(fd, std::string(out.begin(), out.end()) + "hello");
    });
    // Only host and port are set; every other endpoint field keeps its default.
    TTransferEndpoint e;
    e.host = "127.0.0.1";
    e.port = fake.port();
    net::TcpClient socket;
    const auto result = runDownload(socket, e, {QStringLiteral("x.txt"), asked, {}});
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(contentOf(asked), QByteArray("hello"));
    // The record's path is ignored: nothing is written there.
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
}
