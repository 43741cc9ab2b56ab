/*
 * A file library window over TDocuments with toolbar commands, a four-column list and a status
 * line. Showing it or choosing Reload sets a loading message and asks for the file list;
 * fileListChanged then refills the rows and the count. Launch, Upload, Delete and Download pass
 * the selected record or the chosen paths to TDocuments. Dialogs go through the replaceable hooks
 * askFileToUpload, askComment and askTargetFolder, and a cancelled dialog ends the command
 * quietly. dateTimeText also formats the presentations list.
 */
#include "documents/ui/SharedDocumentsWindow.h"

#include "documents/ResourceTypes.h"
#include "documents/ui/DocumentIcons.h"
#include "documents/ui/ItemRows.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace documents::ui {

namespace {

using TCommand = TfrmSharedDocuments::TCommand;

// In the order of TCommand.
constexpr TCommandText kCommands[] = {
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Reload"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Reload the documents library"), TCommandIcon::Reload},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Launch"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Launch the selected item on participants' computers"),
     TCommandIcon::Launch},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Upload"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Upload a file to the library"), TCommandIcon::Upload},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Delete"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Delete the selected item"), TCommandIcon::Delete},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Download"),
     QT_TRANSLATE_NOOP("documents::ui::Commands", "Download selected item and save it on the local disk"),
     TCommandIcon::Download},
    {QT_TRANSLATE_NOOP("documents::ui::Commands", "Close"), nullptr, TCommandIcon::Close},
};

} // namespace

// Reads the value as an OLE automation date: whole days after the base date below, with the
// fraction as time of day. For example, 1.5 gives the day after the base at 12:00. NaN or infinity
// gives an empty string.
QString dateTimeText(double oleDate) {
    if (!std::isfinite(oleDate))
        return {};
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    // Multiplies by 86400000 milliseconds per day and rounds to the nearest millisecond, so 0.25
    // becomes exactly 21600000, which is 06:00:00.
    const QDateTime at = base.addMSecs(qint64(std::llround(oleDate * 86400000.0)));
    const QLocale locale = QLocale::system();
    // The date uses the system locale's short format and the time its long format, joined by a
    // space.
    return locale.toString(at.date(), QLocale::ShortFormat) + u' ' + locale.toString(at.time(), QLocale::LongFormat);
}

TfrmSharedDocuments::TfrmSharedDocuments(TDocuments& documents, QWidget* parent)
    : QWidget(parent), m_documents(documents),
      m_list(makeItemList(tr("Library files"),
                          {tr("File Name"), tr("File Size"), tr("Uploaded By"), tr("Upload Date / Time")},
                          {200, 100, 100, 100}, this)),
      m_status(new QLabel(this)) {
    setWindowTitle(tr("File Transfer Library"));
    setObjectName(QStringLiteral("frmSharedDocuments"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    m_actions = addCommands(bar, kCommands);
    layout->addWidget(bar);

    // The size column, index 1, is right-aligned in the header, and fillList does the same for
    // each row.
    m_list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_list, 1);
    auto* status = new QStatusBar(this);
    status->addWidget(m_status, 1);
    status->setSizeGripEnabled(true);
    layout->addWidget(status);
    resize(560, 360);

    // Default hooks. An empty path or folder means the dialog was cancelled.
    askFileToUpload = [this] { return QFileDialog::getOpenFileName(this, tr("Upload a file")); };
    askComment = [this](const QString& fileName) -> std::optional<QString> {
        bool ok = false;
        const QString comment = QInputDialog::getText(this, tr("Comment"), tr("Enter a short comment for this file:"),
                                                      QLineEdit::Normal, fileName, &ok);
        // Cancel gives nullopt, which stops the upload. An accepted empty comment still uploads.
        // The field starts out holding the file name.
        return ok ? std::optional(comment) : std::nullopt;
    };
    askTargetFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, tr("Select a target folder"), start);
    };

    connect(action(TCommand::Reload), &QAction::triggered, this, &TfrmSharedDocuments::reload);
    connect(action(TCommand::Launch), &QAction::triggered, this, &TfrmSharedDocuments::launch);
    connect(action(TCommand::Upload), &QAction::triggered, this, &TfrmSharedDocuments::upload);
    connect(action(TCommand::Delete), &QAction::triggered, this, &TfrmSharedDocuments::remove);
    connect(action(TCommand::Download), &QAction::triggered, this, &TfrmSharedDocuments::download);
    connect(action(TCommand::Close), &QAction::triggered, this, &QWidget::close);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &TfrmSharedDocuments::launch);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TfrmSharedDocuments::updateActions);
    // Refills whenever TDocuments reports a new list, including the answer to reload.
    connect(&m_documents, &TDocuments::fileListChanged, this, &TfrmSharedDocuments::fillList);
    fillList();
}

QAction* TfrmSharedDocuments::action(TCommand command) const {
    return m_actions[std::size_t(command)];
}

void TfrmSharedDocuments::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload();
}

void TfrmSharedDocuments::reload() {
    m_status->setText(tr("Loading the library..."));
    // The loading text stays until fillList replaces it with the count.
    m_documents.RequestFileList();
}

void TfrmSharedDocuments::fillList() {
    m_list->setSortingEnabled(false);
    m_list->clear();
    for (const auto& item : m_documents.files()) {
        auto* row =
            addItemRow(m_list, item,
                       {text(item.name()), sizeInKb(item.size()), text(item.owner()), dateTimeText(item.uploaded())});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_list->setSortingEnabled(true);
    const auto n = m_documents.files().size();
    // The count is passed as tr's plural number, so translations can choose the right form for n.
    m_status->setText(n == 0 ? tr("The library is empty.") : tr("%n file(s) in the library", nullptr, int(n)));
    updateActions();
}

void TfrmSharedDocuments::updateActions() {
    // Commands on an item work only with one selected.
    const bool selected = selectedItem().has_value();
    // Reload, Upload and Close are never disabled here.
    for (TCommand c : {TCommand::Launch, TCommand::Delete, TCommand::Download})
        action(c)->setEnabled(selected);
}

std::optional<wire::ResourceRecord> TfrmSharedDocuments::selectedItem() const {
    return selectedRecord(m_list);
}

void TfrmSharedDocuments::tell(const QString& text) {
    ::ui::messageBox(text, protocol::BoxKind::Warning, protocol::OK, this);
}

void TfrmSharedDocuments::launch() {
    const auto item = selectedItem();
    if (!item)
        return;
    // Checked only after a selection exists. Without the right, a warning is shown and nothing is
    // sent.
    if (!m_documents.mayLaunch()) {
        tell(tr("You must be a moderator to launch this file."));
        return;
    }
    m_documents.LaunchFile(*item);
    m_status->setText(tr("Launched %1").arg(text(item->name())));
}

void TfrmSharedDocuments::upload() {
    const QString path = askFileToUpload ? askFileToUpload() : QString();
    if (path.isEmpty())
        return;
    // The dialog is offered only the file's name, not its folder.
    const auto comment = askComment ? askComment(QFileInfo(path).fileName()) : std::optional<QString>();
    if (!comment)
        return;
    // A non-empty return is a refusal message shown as a warning; empty means the upload was
    // accepted.
    const QString refusal = m_documents.UploadLibraryFile(path, *comment);
    if (!refusal.isEmpty())
        tell(refusal);
}

void TfrmSharedDocuments::remove() {
    const auto item = selectedItem();
    // A missing selection and missing rights both show the same message.
    if (!item || !m_documents.hasLibraryRights()) {
        tell(tr("You don't have permission to delete public resources"));
        return;
    }
    m_documents.DeleteResource(*item, TLibraryKind::Files);
}

void TfrmSharedDocuments::download() {
    const auto item = selectedItem();
    if (!item)
        return;
    // The folder dialog opens in the local data folder. localFileName turns the item's name into
    // the file name to write, and an empty result ends the command.
    const QString folder = askTargetFolder ? askTargetFolder(m_documents.tdm().folders().localData) : QString();
    const QString name = localFileName(text(item->name()));
    if (folder.isEmpty() || name.isEmpty())
        return;
    // The target path joins the chosen folder and the local file name.
    m_documents.DownloadResource(text(item->name()), QDir(folder).filePath(name), QString(), 0, false, false);
}

} // namespace documents::ui
