#pragma once
// TfrmPPTExport: "Aulora Live Presentation Uploader", modal. The user picks a document; Upload has the document
// loader turn it into pages, "Advanced Upload" opens it in its own program to be printed to the document loader
// printer. The status, a progress bar and the buttons follow the export (TPrintExport); the window closes when
// the pages have gone up. Each showing is a window of its own with its own listener. Main thread only.

#include "documents/PrintExport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace documents::ui {

class TfrmPPTExport : public QDialog {
    Q_OBJECT
public:
    TfrmPPTExport(TDocuments& documents, const QString& tag, TPrintExport::Options options, QWidget* parent = nullptr);

    TPrintExport& exporter() { return *m_export; }
    /// Chooses the document as "Select File" does; false when the name is refused.
    bool selectFile(const QString& path);
    /// The slide size the row gives (set only while the row shows and its box is checked).
    TSlideSize slideSize() const;

    QPushButton* uploadButton() const { return m_upload; }
    QPushButton* advancedButton() const { return m_advanced; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* statusLabel() const { return m_status; }
    QProgressBar* progressBar() const { return m_progress; }
    QWidget* slideSizeRow() const { return m_sizeRow; }
    QWidget* pdfHint() const { return m_pdfHint; }

    /// The file dialog; replaced in tests. Empty: cancelled.
    std::function<QString()> askFile;
    /// Answers the advanced mode's question; the program asks the user.
    std::function<bool()> confirmAdvanced;

    /// "Select File", Upload and "Advanced Upload".
    void chooseFile();
    void upload();
    void advancedUpload();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* buildSlideSizeRow();
    QWidget* buildPdfHint();
    void setButtons(bool close, bool upload, bool advanced);

    TDocuments& m_documents;
    std::unique_ptr<TPrintExport> m_export;
    QString m_document;
    QLabel* m_file;
    QLabel* m_status;
    QProgressBar* m_progress;
    QWidget* m_sizeRow;
    QCheckBox* m_setSize;
    QLineEdit* m_width;
    QLineEdit* m_height;
    QWidget* m_pdfHint;
    QPushButton* m_select;
    QPushButton* m_upload;
    QPushButton* m_advanced;
    QPushButton* m_close;
};

/// The file dialog's filter of the uploader, in Qt's form.
QString uploaderFileFilter();
/// The number a slide-size field holds, or its default (800 wide, 600 high) when it holds none.
int slideSide(const QString& field, int fallback);

} // namespace documents::ui
