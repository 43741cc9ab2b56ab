#pragma once
// TDocumentWindows: the document windows of one session and what the main window's commands run: the "File
// Transfer Library" window, the presentations window with its uploader and the transfer progress of the status
// bar. The main window owns the actions and places the progress; it connects them here. Main thread only.

#include "documents/PrintExport.h"

#include <QObject>

#include <memory>

class QWidget;

namespace documents {
class TDocuments;
class TPresentations;
} // namespace documents

namespace documents::ui {

class TfrmPPTExport;
class TfrmPresentations;
class TfrmSharedDocuments;
class TTransferStatus;

class TDocumentWindows : public QObject {
    Q_OBJECT
public:
    /// parent is the window the floating windows stay above (the main window).
    TDocumentWindows(TDocuments& documents, TPresentations& presentations, QWidget* parent);
    ~TDocumentWindows() override;

    TfrmSharedDocuments* libraryWindow() const { return m_library.get(); }
    TfrmPresentations* presentationsWindow() const { return m_presentations.get(); }
    /// Made without a parent; the main window places it.
    TTransferStatus* transferStatus() const { return m_status.get(); }
    /// The uploader shown now, if any.
    TfrmPPTExport* uploader() const { return m_uploader; }

    /// How uploaders reach the document loader; tests point them elsewhere.
    TPrintExport::Options exportOptions;

    /// "File Transfer": shows the library window (it asks for the list).
    void showLibrary();
    /// "Share Docs": shows the presentations window (it asks for the list).
    void showPresentations();
    /// The presentations window's Upload: a modal uploader for the tag; the list reloads once it has closed.
    void openUploader(const QString& tag);

private:
    TDocuments& m_documents;
    TPresentations& m_presentationsCore;
    QWidget* m_parent;
    std::unique_ptr<TfrmSharedDocuments> m_library;
    std::unique_ptr<TfrmPresentations> m_presentations;
    std::unique_ptr<TTransferStatus> m_status;
    TfrmPPTExport* m_uploader = nullptr;
};

} // namespace documents::ui
