/*
 * Builds the library window, the presentations window and the transfer status once, making both
 * windows floating tool windows over the parent. The show methods only bring an existing window
 * forward. openUploader runs a modal uploader on the stack; m_uploader points to it only while
 * exec runs, and afterwards the presentation list is requested again.
 */
#include "documents/ui/DocumentWindows.h"

#include "documents/Presentations.h"
#include "documents/ui/PresentationUploader.h"
#include "documents/ui/PresentationsWindow.h"
#include "documents/ui/SharedDocumentsWindow.h"
#include "documents/ui/TransferStatus.h"

namespace documents::ui {

namespace {

// Floating above the main window, sizeable, with a border of its own.
void makeFloating(QWidget* window, QWidget* parent) {
    // Qt::Tool together with WindowStaysOnTopHint keeps these windows above the main window.
    window->setParent(parent, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint);
}

void present(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

TDocumentWindows::TDocumentWindows(TDocuments& documents, TPresentations& presentations, QWidget* parent)
    : QObject(parent), m_documents(documents), m_presentationsCore(presentations), m_parent(parent),
      m_library(std::make_unique<TfrmSharedDocuments>(documents)),
      m_presentations(std::make_unique<TfrmPresentations>(presentations)),
      m_status(std::make_unique<TTransferStatus>(documents.transfers())) {
    makeFloating(m_library.get(), parent);
    makeFloating(m_presentations.get(), parent);
    // The second argument is ignored; only the tag reaches the uploader.
    m_presentations->openUploader = [this](const QString& tag, std::int32_t) { openUploader(tag); };
}

TDocumentWindows::~TDocumentWindows() = default;

void TDocumentWindows::showLibrary() {
    present(m_library.get());
}

void TDocumentWindows::showPresentations() {
    present(m_presentations.get());
}

void TDocumentWindows::openUploader(const QString& tag) {
    // A second request while an uploader is open does nothing.
    if (m_uploader)
        return;
    // Each showing is a window of its own with its own listener, gone when it closes.
    TfrmPPTExport uploader(m_documents, tag, exportOptions, m_parent);
    // This pointer is cleared before the local uploader is destroyed, so uploader() never returns
    // a dead window.
    m_uploader = &uploader;
    uploader.exec();
    m_uploader = nullptr;
    // The list is requested once the uploader has closed, with an empty string as the argument.
    m_presentationsCore.RequestPresentationList(QString());
}

} // namespace documents::ui
