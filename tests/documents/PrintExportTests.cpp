// The uploader's print export on its own: the notices the document loader sends over UDP, the page question, and
// the notices it must not believe. No room server: the uploads that follow fail, which is all these cases need.

#include "DocumentsKit.h"

#include "documents/PrintExport.h"
#include "net/Udp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace doctest;
using testing_support::waitUntil;

namespace {

class PrintExportTest : public ::testing::Test {
protected:
    PrintExportTest() : m_client(QString()) {
        // A loader that ends at once without a word: the export waits for notices, which the test sends.
        documents::TPrintExport::Options options;
        options.noticePort = 0;
        options.loaderProgram = QStringLiteral("/bin/true");
        m_export = std::make_unique<documents::TPrintExport>(m_client.documents(), QStringLiteral("Tag"), options);
        m_export->confirmManyPages = [this](int pages) {
            m_asked << pages;
            return m_answer;
        };
        QObject::connect(m_export.get(), &documents::TPrintExport::finished, [this](bool) { ++m_finished; });
    }

    void start() {
        const QString document = makeFile(m_files.path(), QStringLiteral("talk.pdf"), 10);
        ASSERT_TRUE(m_export->Start(document, false));
        ASSERT_TRUE(m_export->listening());
    }

    void notice(std::int32_t kind, std::int32_t value, const QString& path = {}, std::size_t size = 518) {
        wire::PrintNotice n;
        n.setKind(kind);
        n.setValue(value);
        n.setPath(QFile::encodeName(path).toStdString());
        net::sendDatagram("127.0.0.1", m_export->noticePort(), std::span(n.raw()).first(size));
    }

    // A page the loader would have written, and its notice.
    void page(int n) {
        const QString path = makeFile(m_export->exportFolder(), QStringLiteral("Slide_%1.jpg").arg(n), 100);
        notice(wire::PrintNotice::PageWritten, n, path);
    }

    void finishJob(int pages) {
        const int finished = m_finished;
        const auto asked = m_asked.size();
        notice(wire::PrintNotice::JobFinished, pages);
        ASSERT_TRUE(waitUntil([&] { return m_finished > finished || m_asked.size() > asked; }));
    }

    DocClient m_client;
    QTemporaryDir m_files;
    std::unique_ptr<documents::TPrintExport> m_export;
    QList<int> m_asked;
    bool m_answer = false;
    int m_finished = 0;
};

} // namespace

TEST_F(PrintExportTest, TenPagesGoUpWithoutAQuestionElevenAskFirst) {
    start();
    for (int i = 1; i <= 10; ++i)
        page(i);
    finishJob(10);
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_EQ(m_export->pageCount(), 10);
    // Without a server the first page fails, and the user is told.
    EXPECT_EQ(m_finished, 1);
    EXPECT_FALSE(m_client.prompt().boxTexts().filter(QStringLiteral("Some pages were not uploaded")).isEmpty());

    // A second export in the same window starts with an empty page list; eleven pages ask, Cancel uploads none.
    start();
    EXPECT_EQ(m_export->pageCount(), 0);
    for (int i = 1; i <= 11; ++i)
        page(i);
    finishJob(11);
    EXPECT_EQ(m_asked, QList<int>{11});
    EXPECT_EQ(m_finished, 1);
    EXPECT_FALSE(m_export->running());
}

TEST_F(PrintExportTest, NoticesForFilesOutsideTheExportFolderAreIgnored) {
    start();
    // Outside the folder, a link inside it that leads out, a file that is not there, a cut datagram.
    const QString outside = makeFile(m_files.path(), QStringLiteral("secret.jpg"), 100);
    notice(wire::PrintNotice::PageWritten, 1, outside);
    const QString link = QDir(m_export->exportFolder()).filePath(QStringLiteral("Slide_9.jpg"));
    ASSERT_TRUE(QFile::link(outside, link));
    notice(wire::PrintNotice::PageWritten, 1, link);
    notice(wire::PrintNotice::PageWritten, 1, m_export->exportFolder() + QStringLiteral("Slide_7.jpg"));
    notice(wire::PrintNotice::PageWritten, 1, m_export->exportFolder() + QStringLiteral("../talk.pdf"));
    page(1);
    notice(wire::PrintNotice::PageWritten, 2, QStringLiteral("x"), 517);
    notice(99, 1); // an unknown kind changes nothing
    page(2);
    finishJob(2);
    ASSERT_EQ(m_export->pageCount(), 2);
    EXPECT_TRUE(m_export->pages()[0].endsWith(QStringLiteral("/Slide_1.jpg")));
    EXPECT_TRUE(m_export->pages()[1].endsWith(QStringLiteral("/Slide_2.jpg")));
}

TEST_F(PrintExportTest, NoticesOutsideAnExportCountForNothing) {
    start();
    finishJob(0);
    // After the job has finished the export no longer listens for its pages.
    page(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_export->pageCount(), 0);
    // The job without pages was asked nothing and went on to the presentation item.
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_EQ(m_finished, 1);
}

TEST_F(PrintExportTest, ALoaderThatFailsEndsTheExportWithItsReason) {
    documents::TPrintExport::Options options;
    options.noticePort = 0;
    options.loaderProgram = QStringLiteral("/bin/false");
    documents::TPrintExport failing(m_client.documents(), QString(), options);
    ASSERT_TRUE(failing.Start(makeFile(m_files.path(), QStringLiteral("x.doc"), 10), false));
    ASSERT_TRUE(waitUntil([&] { return !failing.running(); }));
    EXPECT_FALSE(
        m_client.prompt().boxTexts().filter(QStringLiteral("This document could not be turned into pages")).isEmpty());
}
