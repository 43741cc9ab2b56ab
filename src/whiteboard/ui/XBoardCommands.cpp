// TfrmXBoard's commands: new boards, removing and erasing, markup, saving, the library, screen snapshots and clip
// art, and the dialogs they ask through.

#include "whiteboard/ui/XBoardWindow.h"

#include "protocol/TDM.h"
#include "whiteboard/BoardExport.h"
#include "whiteboard/ClipArt.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/ActivePaintBox.h"
#include "whiteboard/ui/ClipArtWindow.h"
#include "whiteboard/ui/DesktopScreenSource.h"
#include "whiteboard/ui/NewBoardDialog.h"
#include "whiteboard/ui/ScreenSnapshotDialog.h"
#include "whiteboard/ui/WhiteBoardBoxes.h"
#include "wire/BoardRecords.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QTimer>
#include <QToolButton>

#include <chrono>

namespace whiteboard::ui {

namespace {

// Shown through the message box, which translates them.
const QString kUploaded =
    QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Your whiteboard was succesfully uploaded.\r\nYou "
                                                 "can find it in the presentation library."));
// Used both when the export fails and when the upload reports failure.
const QString kUploadFailed = QStringLiteral(
    QT_TRANSLATE_NOOP("Messages", "Errors occured while uploading the whiteboard. Please try again later."));

qint64 tickCount() {
    using namespace std::chrono;
    // A millisecond count from the monotonic clock, unaffected by changes to the wall clock.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Installs the default dialogs behind the std::function members; the commands test each one for
// emptiness before calling it, so any can be replaced or left empty.
void TfrmXBoard::setDefaultDialogs() {
    m_screen = std::make_unique<TDesktopScreenSource>();
    askNewBoard = [this]() -> std::optional<TNewBoardRequest> {
        if (!m_boards)
            return std::nullopt;
        const protocol::WorkingFolders& f = m_boards->tdm().folders();
        // Templates are gathered from two folders: the program folder's WbTemplates and the board
        // templates folder.
        TfrmNewBoard dialog(m_settings, boardTemplates({f.program + QStringLiteral("WbTemplates"), f.boardTemplates}),
                            m_boards->tdm().prompt(), this);
        // m_boards is tested again after exec(), since the dialog's event loop ran in between.
        if (dialog.exec() != QDialog::Accepted || !m_boards)
            return std::nullopt;
        // The choices are stored and saved only for an accepted dialog.
        m_settings = dialog.settings();
        m_settings.saveNewBoard(m_boards->tdm().store());
        return dialog.request();
    };
    askSnapshot = [this]() -> std::optional<TCaptureChoice> {
        // The dialog starts from the stored settings, which are overwritten and saved only on
        // acceptance.
        TfrmScreenSnapshot dialog(TCaptureChoice::fromSettings(m_settings), this);
        if (dialog.exec() != QDialog::Accepted || !m_boards)
            return std::nullopt;
        const TCaptureChoice choice = dialog.choice();
        choice.toSettings(m_settings);
        m_settings.saveCapture(m_boards->tdm().store());
        return choice;
    };
    askSaveFile = [this](const QString& suggested) {
        // A cancelled chooser returns an empty name, which saveBoard takes as a cancel.
        return QFileDialog::getSaveFileName(this, tr("Save current whiteboard"), suggested,
                                            tr("JPEG Image (*.jpg);;PNG Image (*.png);;Bitmap (*.bmp)"));
    };
    askFolder = [this] { return QFileDialog::getExistingDirectory(this, tr("Save All Whiteboards")); };
    askLibraryName = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(this, tr("Upload current whiteboard as image"),
                                                   tr("Please specify a name for this image"), QLineEdit::Normal,
                                                   tr("Whiteboard Snapshot"), &ok);
        // Cancel gives nullopt; an accepted blank name still comes back and is dropped by
        // storeToLibrary after trimming.
        return ok ? std::optional(name) : std::nullopt;
    };
    askArea = [](const QImage& desktop) { return TAreaPicker::pick(desktop); };
}

void TfrmXBoard::setScreenSource(std::unique_ptr<TScreenSource> source) {
    m_screen = std::move(source);
}

bool TfrmXBoard::confirm(const QString& text) {
    // Without a collection this is false, so any command that confirms first does nothing; only
    // Yes counts.
    return m_boards && m_boards->tdm().prompt().messageBox(text, protocol::BoxKind::Confirmation,
                                                           protocol::Yes | protocol::No) == protocol::Yes;
}

void TfrmXBoard::notify(const QString& text, int kind) {
    // kind is a BoxKind passed as int; callers cast their BoxKind.
    if (m_boards)
        m_boards->tdm().prompt().messageBox(text, static_cast<protocol::BoxKind>(kind), protocol::OK);
}

// Boards ----------------------------------------------------------------------------------------------------------

void TfrmXBoard::newBoard() {
    // Nothing is asked unless the collection allows writing and a new-board dialog is installed.
    if (!m_boards || !m_boards->mayWrite() || !askNewBoard)
        return;
    if (const std::optional<TNewBoardRequest> request = askNewBoard())
        sendNewBoard(*request);
}

void TfrmXBoard::sendNewBoard(const TNewBoardRequest& request) {
    if (m_boards)
        m_boards->SendNewBoard(request.title, request.size.width(), request.size.height(), request.colour,
                               request.picture, request.jpegQuality, true);
}

void TfrmXBoard::removeBoard() {
    TActivePaintBox* b = current();
    if (!b || !confirm(tr("You are about to delete the current whiteboard.\r\nThis action cannot be "
                          "undone. Please confirm.")))
        return;
    // The confirmation ran an event loop: the board may be gone.
    if (!(b = current()) || !m_boards)
        return;
    const TBoardModel* first = m_boards->First();
    // The second argument is 0 when the board removed is the first one, else the first board's
    // index.
    m_boards->SendRemoveBoards(b->Board().Index(), first == &b->Board() ? 0 : first->Index());
}

void TfrmXBoard::removeAllBoards() {
    // The confirmation comes first, and m_boards is tested after it, since the message box ran an
    // event loop.
    if (confirm(tr("You are about to delete multiple whiteboards at a time.\r\nThe only whiteboard left "
                   "after that will be the Default Whieboard.\r\nThis action cannot be undone. Please "
                   "confirm.")) &&
        m_boards)
        m_boards->SendRemoveBoards(wire::kRemoveAllBoards, wire::kDefaultBoardIndex);
}

void TfrmXBoard::eraseMarkup() {
    if (!current() || !m_boards)
        return;
    const QString text =
        tr("You are about to erase ALL markup objects from this whiteboard.\r\nIf you wish to continue "
           "please click Yes.\r\n\r\nIf you just need to delete one single object click Cancel and then "
           "use the \r\nselection tool and then press the Del key.");
    // Only Yes goes on; Cancel or closing the box keeps the markup.
    if (m_boards->tdm().prompt().messageBox(text, protocol::BoxKind::Confirmation, protocol::Yes | protocol::Cancel) !=
        protocol::Yes)
        return;
    // Looked up again after the message box's event loop; the erase is sent with SendMarkup and
    // then applied to the local board.
    if (TActivePaintBox* b = current(); b && m_boards) {
        m_boards->SendMarkup(b->Board().Index(), wire::BoardMarkupRecord::Erased);
        b->Board().ClearMarkup(false);
    }
}

void TfrmXBoard::toggleMarkup() {
    TActivePaintBox* b = current();
    if (!b || !m_boards)
        return;
    // The new visibility is the opposite of the markup button's checked state; it is set locally,
    // sent with SendMarkup, then shown through showMarkupState.
    const bool visible = !m_markup->isChecked();
    b->Board().SetMarkupVisible(visible);
    m_boards->SendMarkup(b->Board().Index(),
                         visible ? wire::BoardMarkupRecord::Shown : wire::BoardMarkupRecord::Hidden);
    showMarkupState(b);
}

// Saving ----------------------------------------------------------------------------------------------------------

void TfrmXBoard::saveBoard() {
    TActivePaintBox* b = current();
    if (!b || !askSaveFile)
        return;
    // The suggested name is the board's title turned into a file base name, with .jpg.
    const QString suggested = boardFileBaseName(b->Board().BoardTitle) + QStringLiteral(".jpg");
    QString file = askSaveFile(suggested);
    // The chooser ran an event loop: the board may be gone.
    if (file.isEmpty() || !(b = current()))
        return;
    // A name with no format boardFileFormat recognises gets .jpg appended, so "notes" becomes
    // "notes.jpg"; the dereference below relies on .jpg being recognised.
    if (!boardFileFormat(file))
        file += QStringLiteral(".jpg");
    if (!b->Board().SaveToFile(file, *boardFileFormat(file)))
        notify(tr("Unable to save the whiteboard to ") + QDir::toNativeSeparators(file) + u'.',
               static_cast<int>(protocol::BoxKind::Error));
}

void TfrmXBoard::saveAllBoards() {
    if (!m_boards || !askFolder)
        return;
    const QString folder = askFolder();
    // m_boards is tested again after the folder chooser's event loop.
    if (folder.isEmpty() || !m_boards)
        return;
    const QFileInfo info(folder);
    // A missing, non-folder or read-only path gives a warning and saves nothing.
    if (!info.isDir() || !info.isWritable()) {
        notify(tr("This folder does not exist or cannot be accessed."), static_cast<int>(protocol::BoxKind::Warning));
        return;
    }
    if (!m_boards->SaveAll(folder, 1))
        notify(tr("Unable to save every whiteboard to ") + QDir::toNativeSeparators(folder) + u'.',
               static_cast<int>(protocol::BoxKind::Error));
}

// The board goes to the presentation library as a one-page presentation; the library's uploader does the rest.
void TfrmXBoard::storeToLibrary() {
    TActivePaintBox* b = current();
    // Needs a current board, write permission, the uploader hook and the name dialog.
    if (!b || !m_boards || !m_boards->mayWrite() || !m_boards->tdm().hooks().uploadPresentation || !askLibraryName)
        return;
    const std::optional<QString> name = askLibraryName();
    // Blank names are dropped, and the name is used trimmed; the board and collection are looked
    // up again after the input dialog.
    if (!name || name->trimmed().isEmpty() || !(b = current()) || !m_boards)
        return;
    protocol::TDM& tdm = m_boards->tdm();
    const auto upload =
        exportForLibrary(b->Board(), tdm.folders().temp, name->trimmed(), tdm.ownUserId(), tdm.ownRoom(), tickCount());
    if (!upload) {
        notify(kUploadFailed, static_cast<int>(protocol::BoxKind::Error));
        return;
    }
    // The upload finishes later, possibly after this window is destroyed; the QPointer then reads
    // null and only the files are removed.
    QPointer<TfrmXBoard> self(this);
    // The export is copied into the callback, so its file list is still there when the upload
    // reports back.
    tdm.hooks().uploadPresentation(*upload, [self, upload = *upload](bool ok) {
        QFile::remove(upload.indexFile);
        for (const QString& page : upload.pages)
            QFile::remove(page);
        if (self)
            self->notify(ok ? kUploaded : kUploadFailed,
                         static_cast<int>(ok ? protocol::BoxKind::Information : protocol::BoxKind::Error));
    });
}

// Screen snapshots ------------------------------------------------------------------------------------------------

void TfrmXBoard::captureScreen() {
    // m_capturing refuses a second capture while one is still waiting on its timer.
    if (!m_boards || !m_boards->mayWrite() || m_capturing || !askSnapshot)
        return;
    std::optional<TCaptureChoice> choice = askSnapshot();
    if (!choice)
        return;
    // Without a board shown, the capture can only go onto a new one.
    if (!current())
        choice->newBoard = true;
    runSnapshot(*choice);
}

// The program's windows go out of the way first when asked, and come back once the picture is taken. A capture
// that fails is abandoned without a word.
void TfrmXBoard::runSnapshot(const TCaptureChoice& choice) {
    // The flag is set before the commands are refreshed, so they reflect the pending capture.
    m_capturing = true;
    updateCommands();
    QList<QPointer<QWidget>> hidden;
    if (choice.hideProgram) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Only visible non-popup windows are hidden and recorded, so only they are shown
            // again.
            if (w->isVisible() && !(w->windowFlags() & Qt::Popup)) {
                hidden << w;
                w->hide();
            }
        }
    }
    // The windows are held in QPointers, so any destroyed during the delay is skipped when showing
    // them again.
    QTimer::singleShot(captureDelayMs(choice), this, [this, choice, hidden] {
        QImage picture = m_screen ? takeSnapshot(*m_screen, choice.type) : QImage();
        // The area is cut out before the windows come back; a cancelled or empty area leaves a
        // null picture, and nothing is placed.
        if (choice.type == TCaptureType::Area && !picture.isNull()) {
            const std::optional<QRect> area = askArea ? askArea(picture) : std::nullopt;
            picture = area && !area->isEmpty() ? picture.copy(*area) : QImage();
        }
        for (const QPointer<QWidget>& w : hidden) {
            if (w)
                w->show();
        }
        // The flag is cleared before placing, whether or not a picture was taken.
        m_capturing = false;
        updateCommands();
        if (!picture.isNull())
            placeSnapshot(choice, picture);
    });
}

void TfrmXBoard::placeSnapshot(const TCaptureChoice& choice, const QImage& picture) {
    TActivePaintBox* b = current();
    // Write permission is tested again, since it may have changed during the delay.
    if (!m_boards || !m_boards->mayWrite())
        return;
    // A new board takes the picture's size, a white colour, the picture and the chosen quality; a
    // blank title becomes "Screen Capture".
    if (choice.newBoard || !b) {
        const QString title = choice.title.trimmed().isEmpty() ? tr("Screen Capture") : choice.title;
        sendNewBoard({title, picture.size(), kColorWhite, picture, choice.quality});
        return;
    }
    // Otherwise the picture goes through a 32-bit BMP in the temp folder and is inserted at
    // (10,10) at its own size; the file is removed whether or not saving worked.
    const QString file = QDir(m_boards->tdm().folders().temp).filePath(QStringLiteral("tmp_screenshot.bmp"));
    if (picture.convertToFormat(QImage::Format_RGB32).save(file, "BMP"))
        b->InsertImage(file, 10, 10, picture.width(), picture.height(), true);
    QFile::remove(file);
}

// Clip art --------------------------------------------------------------------------------------------------------

void TfrmXBoard::showClipArt() {
    if (!m_boards)
        return;
    // The window is made once and reused; later calls only place it and bring it up.
    if (!m_clipArt) {
        m_clipArt = new TfrmClipArt(m_settings.CurrentClipartFolder, m_boards->tdm().folders().program,
                                    m_settings.LatestClipartGroup);
        connect(m_clipArt, &TfrmClipArt::insertRequested, this, &TfrmXBoard::insertClipArt);
        // Each change of folder or group is saved to the store at once.
        connect(m_clipArt, &TfrmClipArt::placeChanged, this, [this](const QString& folder, const QString& group) {
            m_settings.CurrentClipartFolder = folder;
            m_settings.LatestClipartGroup = group;
            if (m_boards)
                m_settings.saveClipArt(m_boards->tdm().store());
        });
    }
    // Beside the board, at the bottom right of the main window.
    const QRect main = window()->frameGeometry();
    m_clipArt->adjustSize();
    // adjustSize() comes first so the width and height used here are final; the window goes 8
    // pixels in from the main frame's right and bottom edges.
    m_clipArt->move(main.right() - m_clipArt->width() - 8, main.bottom() - m_clipArt->height() - 8);
    m_clipArt->show();
    m_clipArt->raise();
}

void TfrmXBoard::insertClipArt(const QString& fileName) {
    TActivePaintBox* b = current();
    if (!b || !m_boards || !m_boards->mayWrite())
        return;
    // The position comes from clipArtPlacement, given the selected object, the board's design
    // width and the box's scale.
    const QPoint at = clipArtPlacement(b->SelectedObject(), b->Board().DesignSize().width(), b->ScaleX());
    b->InsertImage(fileName, at.x(), at.y(), 0, 0, true);
}

} // namespace whiteboard::ui
