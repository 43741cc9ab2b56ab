// The file library between a moderator and a participant through a real aulora-roomd: upload and list, a push
// answered Yes (download, open, acknowledgement mark) or No, a pushed program that is never opened, deletes.

#include "DocumentsKit.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace doctest;
using testing_support::RoomServerProcess;
using testing_support::waitUntil;

namespace {

constexpr int kContentReceived = 27;

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString();
        ASSERT_TRUE(m_moderator.enter());
        ASSERT_TRUE(m_participant.enter());
        ASSERT_TRUE(waitUntil([&] { return m_moderator.participants().model().participantCount() == 2; }));
    }

    // Uploads a file as the moderator and waits until both lists show it.
    const wire::ResourceRecord& share(const QString& name, qint64 bytes) {
        const auto before = m_moderator.documents().files().size();
        EXPECT_TRUE(m_moderator.documents().UploadLibraryFile(makeFile(m_files.path(), name, bytes), name).isEmpty());
        EXPECT_TRUE(waitUntil([&] { return m_moderator.documents().files().size() == before + 1; }));
        return m_moderator.documents().files().back();
    }

    // Every message the participant sent before now has been handled by the server and, where relayed, by the
    // moderator: each side's own list request is answered after them.
    void settle() {
        for (DocClient* c : {&m_participant, &m_moderator}) {
            bool answered = false;
            const auto connection =
                QObject::connect(&c->documents(), &documents::TDocuments::fileListChanged, [&] { answered = true; });
            c->documents().RequestFileList();
            EXPECT_TRUE(waitUntil([&] { return answered; }));
            QObject::disconnect(connection);
        }
    }

    int participantMark() { return m_moderator.mark(m_participant.tdm().ownUserId()); }
    QStringList pushQuestions(DocClient& c) {
        return c.prompt().boxTexts().filter(QStringLiteral("requests you to open the following file"));
    }

    RoomServerProcess m_server;
    DocClient m_moderator{m_server.joinLink(kModerator)};
    DocClient m_participant{m_server.joinLink(kParticipant)};
    QTemporaryDir m_files;
};

} // namespace

TEST_F(LibraryTest, APushedFileReachesAParticipantWhoAnswersYesAndTheModeratorSeesTheMark) {
    const wire::ResourceRecord item = share(QStringLiteral("notes.pdf"), 5000);
    EXPECT_EQ(item.size(), 5000);
    EXPECT_EQ(item.owner(), m_moderator.tdm().ownUser().fullName());
    m_participant.documents().RequestFileList();
    ASSERT_TRUE(waitUntil([&] { return m_participant.documents().files().size() == 1; }));

    m_participant.prompt().answers.push_back(protocol::Yes);
    m_moderator.documents().LaunchFile(item);
    ASSERT_TRUE(waitUntil([&] { return participantMark() == kContentReceived; }));

    const QStringList questions = pushQuestions(m_participant);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("Demo Moderator requests you to open the following file:\r\nnotes.pdf\r\nDo "
                                           "you want to download and open this document?"));
    // Both opened their copy in their temporary folder; the moderator was asked nothing and acknowledged nothing.
    ASSERT_EQ(m_participant.opened().size(), 1);
    EXPECT_TRUE(m_participant.opened()[0].startsWith(m_participant.tdm().folders().temp));
    EXPECT_TRUE(m_participant.opened()[0].endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(QFileInfo(m_participant.opened()[0]).size(), 5000);
    ASSERT_TRUE(waitUntil([&] { return m_moderator.opened().size() == 1; }));
    EXPECT_TRUE(pushQuestions(m_moderator).isEmpty());
    settle();
    EXPECT_EQ(m_participant.mark(m_moderator.tdm().ownUserId()), -1);
}

TEST_F(LibraryTest, NoAndAProgramLeaveNoMark) {
    const wire::ResourceRecord pdf = share(QStringLiteral("paper.pdf"), 100);
    const wire::ResourceRecord script = share(QStringLiteral("run.sh"), 100);

    m_participant.prompt().answers.push_back(protocol::No);
    m_moderator.documents().PushResource(pdf, documents::TPushKind::File);
    ASSERT_TRUE(waitUntil([&] { return pushQuestions(m_participant).size() == 1; }));

    // Yes to a script: it is downloaded, but the desktop never gets it, and nothing is acknowledged.
    m_participant.prompt().answers.push_back(protocol::Yes);
    m_moderator.documents().PushResource(script, documents::TPushKind::File);
    ASSERT_TRUE(waitUntil([&] {
        return !m_participant.prompt().boxTexts().filter(QStringLiteral("is a program or a script")).isEmpty();
    }));
    settle();
    EXPECT_EQ(participantMark(), -1);
    EXPECT_TRUE(m_participant.opened().isEmpty());
    const QStringList downloaded = QDir(m_participant.tdm().folders().temp).entryList({QStringLiteral("*.sh")});
    EXPECT_EQ(downloaded.size(), 1);
}

TEST_F(LibraryTest, DeletesNeedLibraryRights) {
    const wire::ResourceRecord item = share(QStringLiteral("old.txt"), 10);
    m_participant.prompt().answers.push_back(protocol::Yes);
    ASSERT_TRUE(m_participant.documents().DeleteResource(item, documents::TLibraryKind::Files));
    ASSERT_TRUE(waitUntil([&] {
        return !m_participant.prompt().boxTexts().filter(QStringLiteral("Unable to delete resource")).isEmpty();
    }));

    m_moderator.prompt().answers.push_back(protocol::Yes);
    ASSERT_TRUE(m_moderator.documents().DeleteResource(item, documents::TLibraryKind::Files));
    EXPECT_TRUE(waitUntil([&] { return m_moderator.documents().files().empty(); }));
}
