// The document windows against a real aulora-roomd: the "File Transfer Library" window lists, uploads and
// downloads; the presentations window explains an empty library and opens what the uploader window stored with
// the real document loader; the transfer progress follows. With AULORA_SCREENSHOT_DIR set, each window is also
// saved there as a picture to look at.

#include "DocumentsKit.h"

#include "documents/ResourceTypes.h"
#include "documents/ui/DocumentWindows.h"
#include "documents/ui/PresentationUploader.h"
#include "documents/ui/PresentationsWindow.h"
#include "documents/ui/SharedDocumentsWindow.h"
#include "documents/ui/TransferStatus.h"
#include "support/Screenshot.h"
#include "support/WindowChecks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace doctest;
using documents::ui::TfrmPresentations;
using documents::ui::TfrmSharedDocuments;
using testing_support::RoomServerProcess;
using testing_support::saveShot;
using testing_support::waitUntil;

namespace {

QTreeWidgetItem* rowNamed(QTreeWidget* list, const QString& name) {
    const auto rows = list->findItems(name, Qt::MatchExactly, 0);
    return rows.isEmpty() ? nullptr : rows.front();
}

class DocumentWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString();
        ASSERT_TRUE(m_moderator.enter());
        m_windows.exportOptions.noticePort = 0;
        m_windows.exportOptions.loaderProgram = RoomServerProcess::binary(QStringLiteral("aulora-docloader"));
        m_status.resize(420, 24);
    }

    RoomServerProcess m_server;
    DocClient m_moderator{m_server.joinLink(kModerator)};
    QWidget m_status;
    documents::ui::TDocumentWindows m_windows{m_moderator.documents(), m_moderator.presentations(), nullptr};
    QTemporaryDir m_files;
};

} // namespace

TEST_F(DocumentWindowTest, LibraryWindowUploadsListsAndDownloads) {
    TfrmSharedDocuments& library = *m_windows.libraryWindow();
    QStringList toUpload{makePdf(m_files.path(), QStringLiteral("agenda.pdf"), 2),
                         makeFile(m_files.path(), QStringLiteral("notes.txt"), 1536)};
    library.askFileToUpload = [&] { return toUpload.takeFirst(); };
    library.askComment = [](const QString& name) { return std::optional(name + QStringLiteral(" for today")); };
    m_windows.showLibrary();
    ASSERT_TRUE(waitUntil([&] { return library.list()->topLevelItemCount() == 0 && library.isVisible(); }));
    for (TfrmSharedDocuments::TCommand c :
         {TfrmSharedDocuments::TCommand::Launch, TfrmSharedDocuments::TCommand::Delete,
          TfrmSharedDocuments::TCommand::Download})
        EXPECT_FALSE(library.action(c)->isEnabled());

    // The transfer shows in the status-bar progress while it runs.
    m_windows.transferStatus()->setParent(&m_status);
    QStringList shown;
    QObject::connect(&m_moderator.documents().transfers(), &documents::TTransfers::started,
                     [&] { shown << m_windows.transferStatus()->text(); });
    library.upload();
    ASSERT_TRUE(waitUntil([&] { return library.list()->topLevelItemCount() == 1; }));
    library.upload();
    ASSERT_TRUE(waitUntil([&] { return library.list()->topLevelItemCount() == 2; }));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Uploading agenda.pdf"), QStringLiteral("Uploading notes.txt")}));

    QTreeWidgetItem* notes = rowNamed(library.list(), QStringLiteral("notes.txt"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->text(1), QStringLiteral("2 KB"));
    EXPECT_EQ(notes->text(2), QStringLiteral("Demo Moderator"));
    EXPECT_FALSE(notes->text(3).isEmpty());
    EXPECT_FALSE(notes->icon(0).isNull());
    library.resize(640, 260);
    saveShot(library, QStringLiteral("documents-library.png"));

    // Download: the file lands in the chosen folder under the item's name.
    library.list()->setCurrentItem(notes);
    EXPECT_TRUE(library.action(TfrmSharedDocuments::TCommand::Download)->isEnabled());
    QTemporaryDir target;
    library.askTargetFolder = [&](const QString&) { return target.path(); };
    library.download();
    const QString saved = QDir(target.path()).filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(saved).size() == 1536; }));
    EXPECT_TRUE(waitUntil([&] { return !m_windows.transferStatus()->isVisibleTo(&m_status); }));
}

TEST_F(DocumentWindowTest, PresentationsWindowExplainsThenPresentsWhatTheUploaderStored) {
    TfrmPresentations& window = *m_windows.presentationsWindow();
    m_moderator.tdm().ownPermissions().mayWriteBoards = true;
    m_windows.showPresentations();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible() && window.explaining(); }));
    window.resize(860, 300);
    saveShot(window, QStringLiteral("documents-presentations-empty.png"));

    // The uploader: a PDF shows the hint, not the slide-size row; Upload turns it into pages and stores them.
    const QString pdf = makePdf(m_files.path(), QStringLiteral("talk.pdf"), 3);
    bool uploading = false;
    QTimer::singleShot(0, [&] {
        auto* uploader = m_windows.uploader();
        ASSERT_NE(uploader, nullptr);
        EXPECT_FALSE(uploader->uploadButton()->isEnabled());
        ASSERT_TRUE(uploader->selectFile(pdf));
        EXPECT_TRUE(uploader->slideSizeRow()->isHidden());
        EXPECT_FALSE(uploader->pdfHint()->isHidden());
        // A slide show (whatever the case of its extension) offers the slide size instead.
        ASSERT_TRUE(uploader->selectFile(m_files.filePath(QStringLiteral("deck.PPTX"))));
        EXPECT_FALSE(uploader->slideSizeRow()->isHidden());
        EXPECT_TRUE(uploader->pdfHint()->isHidden());
        ASSERT_TRUE(uploader->selectFile(pdf));
        QObject::connect(&uploader->exporter(), &documents::TPrintExport::statusChanged, uploader,
                         [&, uploader](const QString& status) {
                             if (!uploading && status.startsWith(QStringLiteral("Upload"))) {
                                 uploading = true;
                                 saveShot(*uploader, QStringLiteral("documents-uploader.png"));
                             }
                         });
        uploader->uploadButton()->click();
        EXPECT_FALSE(uploader->closeButton()->isEnabled());
    });
    m_windows.openUploader(QStringLiteral("Lecture"));
    EXPECT_TRUE(uploading);
    EXPECT_EQ(m_windows.uploader(), nullptr);

    ASSERT_TRUE(waitUntil([&] { return window.list()->topLevelItemCount() == 1; }));
    EXPECT_FALSE(window.explaining());
    QTreeWidgetItem* talk = rowNamed(window.list(), QStringLiteral("talk.pdf"));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->text(1), QStringLiteral("Lecture"));
    EXPECT_EQ(talk->text(2), QStringLiteral("3"));
    EXPECT_EQ(window.tagBox()->itemText(1), QStringLiteral("Lecture"));
    saveShot(window, QStringLiteral("documents-presentations.png"));

    // Open: page 1 goes on a board and the window hides.
    window.list()->setCurrentItem(talk);
    ASSERT_TRUE(window.action(TfrmPresentations::TCommand::Open)->isEnabled());
    window.action(TfrmPresentations::TCommand::Open)->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(m_moderator.presentations().openPresentation()->pageCount, 3);
    ASSERT_TRUE(waitUntil([&] { return !m_moderator.prompt().progressVisible(); }));
}

// Under the build's pseudo-translation every document window shows translated texts with room for them, names
// every control for a screen reader and lets Tab reach its commands.
TEST_F(DocumentWindowTest, ReadyForTranslationScreenReadersAndTheKeyboard) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    using testing_support::expectReadyForTranslation;
    const auto expectTabReachesAll = [](QWidget& window) {
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const QStringList missed = testing_support::unreachedByTab(window);
        EXPECT_TRUE(missed.isEmpty()) << missed.join(u'\n').toStdString();
    };

    TfrmSharedDocuments library(m_moderator.documents());
    expectReadyForTranslation(library, QStringLiteral("documents-library-pseudo.png"));
    library.list()->setCurrentItem(nullptr);
    expectTabReachesAll(library);
    library.close();

    TfrmPresentations presentations(m_moderator.presentations());
    expectReadyForTranslation(presentations, QStringLiteral("documents-presentations-pseudo.png"));
    ASSERT_TRUE(waitUntil([&] { return presentations.explaining(); }));
    presentations.toggleExplanation();
    EXPECT_TRUE(testing_support::untranslatedTexts(presentations).isEmpty());
    // The all-files entry shows translated (the pseudo-translation takes it for markup and only brackets it) and
    // still asks for every presentation.
    EXPECT_EQ(presentations.tagBox()->itemText(0), QStringLiteral("[<Show All Files> ]"));
    presentations.applyFilter();
    EXPECT_TRUE(m_moderator.presentations().requestedTag().isEmpty());
    presentations.close();

    // The uploader with each of its optional rows: the slide size of a slide show, the hint of a PDF with its link.
    m_moderator.tdm().settings().HelpURL = QStringLiteral("http://127.0.0.1:9/help");
    documents::ui::TfrmPPTExport uploader(m_moderator.documents(), QString(), m_windows.exportOptions);
    for (const QString& name : {QStringLiteral("deck.pptx"), QStringLiteral("talk.pdf")}) {
        ASSERT_TRUE(uploader.selectFile(m_files.filePath(name)));
        expectReadyForTranslation(uploader, QStringLiteral("documents-uploader-%1-pseudo.png").arg(name),
                                  testing_support::widgetsShowing(uploader, {name}));
        expectTabReachesAll(uploader);
    }

    for (auto end :
         {documents::TTransferEnd::NothingSent, documents::TTransferEnd::TooLarge, documents::TTransferEnd::Failed}) {
        const QString line = documents::ui::TTransferStatus::failureText(QStringLiteral("x"), true, {end, 0});
        EXPECT_TRUE(testing_support::isTranslated(line)) << line.toStdString();
    }
}
