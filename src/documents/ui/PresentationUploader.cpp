/*
 * A modal dialog that drives one TPrintExport it owns. The user picks a file, and selectFile
 * checks its name, shows the slide-size row for ppt/pptx and the hint for pdf. Upload or Advanced
 * Upload then hands the path to TPrintExport::Start. From then on the export steers the dialog
 * through signals: status text, progress, which buttons are enabled, raising the window, and
 * finishing, which closes it. Closing by button, window frame or Escape is honoured only while the
 * export keeps Close enabled. askFile and confirmAdvanced are replaceable hooks around the two
 * dialogs.
 */
#include "documents/ui/PresentationUploader.h"

#include "ui/BuddyLabel.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace documents::ui {

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// The advanced-mode question, marked for translation under the dialog's context and translated
// with tr where confirmAdvanced shows it.
const char kAdvancedQuestion[] = QT_TRANSLATE_NOOP(
    "documents::ui::TfrmPPTExport",
    "In advanced mode you can upload individual pages or files which require special processing.\r\n\r\nIf you "
    "choose Yes Aulora Live will try to open the file you selected with its associated application.\r\nAfter the "
    "file is opened Aulora Live will go in background while you do the following: \r\n\r\n1. Click on the Print menu "
    "of your application.\r\n2. For printer choose \"Aulora Live Document Loader\"\r\n3. Configure other print "
    "options if needed (page range, orientation, etc.).\r\n4. Print the file (or the selection) as you usually "
    "do.\r\n\r\nOnce the print job is complete Aulora Live will be activated and the document uploaded.\r\n\r\nDo "
    "you want to continue?");

// The suffix is compared case-insensitively, so "Deck.PPTX" counts and a file with no suffix does
// not.
bool isSlideShow(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("ppt") || suffix == QLatin1String("pptx");
}

} // namespace

QString uploaderFileFilter() {
    return TfrmPPTExport::tr("All Files (*);;Acrobat Reader Files (*.pdf);;Microsoft Word Files (*.doc *.docx *.dot "
                             "*.docm *dotm);;Microsoft Excel Files (*.xls *.xlsx *.xlsm *.xlt *.xltx);;Microsoft "
                             "PowerPoint Files (*.ppt *.pptx);;Text Files (*.txt *.rtf *.csv);;Hyper Text Documents "
                             "(*.htm *.html);;Common Image Files (*.bmp *.jpg *.jpeg *.gif *.png *.tiff *.wmf)");
}

// Returns the trimmed field as a positive integer, or the fallback otherwise. " 1024 " gives 1024,
// while "", "abc", "12px", "0" and "-5" all give the fallback.
int slideSide(const QString& field, int fallback) {
    bool ok = false;
    const int v = field.trimmed().toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

TfrmPPTExport::TfrmPPTExport(TDocuments& documents, const QString& tag, TPrintExport::Options options, QWidget* parent)
    : QDialog(parent), m_documents(documents),
      m_export(std::make_unique<TPrintExport>(documents, tag, std::move(options))),
      m_file(new QLabel(tr("No file selected"), this)), m_status(new QLabel(tr("Idle"), this)),
      m_progress(new QProgressBar(this)), m_select(new QPushButton(tr("Select File"), this)),
      m_upload(new QPushButton(tr("Upload"), this)), m_advanced(new QPushButton(tr("Advanced Upload"), this)),
      m_close(new QPushButton(tr("Close"), this)) {
    setWindowTitle(tr("Aulora Live Presentation Uploader"));
    setObjectName(QStringLiteral("frmPPTExport"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_select);
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileRow->addWidget(m_file, 1);
    layout->addLayout(fileRow);
    m_sizeRow = buildSlideSizeRow();
    layout->addWidget(m_sizeRow);
    m_pdfHint = buildPdfHint();
    layout->addWidget(m_pdfHint);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(tr("Status:"), this));
    statusRow->addWidget(m_status, 1);
    layout->addLayout(statusRow);
    m_progress->setAccessibleName(tr("Upload progress"));
    // A 0..1 range at value 0 shows an empty bar until the export reports progress.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_upload);
    buttons->addWidget(m_advanced);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    setMinimumWidth(480);
    m_sizeRow->hide();
    m_pdfHint->hide();
    // At first only Close and Select File are usable; Upload and Advanced also need a chosen
    // document.
    setButtons(true, false, false);

    // Default hook. An empty result means the dialog was cancelled, which chooseFile ignores.
    askFile = [this] { return QFileDialog::getOpenFileName(this, tr("Select File"), QString(), uploaderFileFilter()); };
    confirmAdvanced = [this] {
        return ::ui::messageBox(tr(kAdvancedQuestion), protocol::BoxKind::Information, protocol::Yes | protocol::No,
                                this) == protocol::Yes;
    };
    connect(m_select, &QPushButton::clicked, this, &TfrmPPTExport::chooseFile);
    connect(m_upload, &QPushButton::clicked, this, &TfrmPPTExport::upload);
    connect(m_advanced, &QPushButton::clicked, this, &TfrmPPTExport::advancedUpload);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // Status text from the export is passed through translatedMessage before it is shown.
    connect(m_export.get(), &TPrintExport::statusChanged, m_status,
            [this](const QString& status) { m_status->setText(::ui::translatedMessage(status)); });
    connect(m_export.get(), &TPrintExport::progressChanged, this, [this](int value, int maximum) {
        // A maximum of 0 or less becomes 1 so the range never collapses. For example, (0, 0) shows
        // an empty bar over 0..1.
        m_progress->setRange(0, std::max(maximum, 1));
        m_progress->setValue(value);
    });
    connect(m_export.get(), &TPrintExport::buttonsChanged, this, &TfrmPPTExport::setButtons);
    connect(m_export.get(), &TPrintExport::activated, this, [this] {
        raise();
        activateWindow();
    });
    // close() goes through closeEvent, so it takes effect only while the export has left Close
    // enabled.
    connect(m_export.get(), &TPrintExport::finished, this, [this](bool) { close(); });
}

QWidget* TfrmPPTExport::buildSlideSizeRow() {
    auto* row = new QWidget(this);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    m_setSize = new QCheckBox(tr("Set Slide Size"), row);
    m_width = new QLineEdit(QString::number(kDefaultWidth), row);
    m_height = new QLineEdit(QString::number(kDefaultHeight), row);
    // Both fields start disabled and then follow the checkbox's state.
    for (QLineEdit* field : {m_width, m_height}) {
        field->setMaximumWidth(70);
        field->setEnabled(false);
        connect(m_setSize, &QCheckBox::toggled, field, &QWidget::setEnabled);
    }
    // Leaving a field that holds no number puts its default back.
    connect(m_width, &QLineEdit::editingFinished, this,
            [this] { m_width->setText(QString::number(slideSide(m_width->text(), kDefaultWidth))); });
    // Leaving the height field rewrites it in normal form: "0" becomes "600" and " 720" becomes
    // "720".
    connect(m_height, &QLineEdit::editingFinished, this,
            [this] { m_height->setText(QString::number(slideSide(m_height->text(), kDefaultHeight))); });
    l->addWidget(m_setSize);
    l->addSpacing(12);
    l->addWidget(::ui::buddyLabel(tr("Width:"), m_width, row));
    l->addWidget(m_width);
    l->addWidget(::ui::buddyLabel(tr("Height:"), m_height, row));
    l->addWidget(m_height);
    l->addWidget(new QLabel(tr("px"), row));
    l->addStretch(1);
    return row;
}

QWidget* TfrmPPTExport::buildPdfHint() {
    // "Read How." leads to the help pages, so it is offered only once a help address is configured.
    const QString help = m_documents.tdm().settings().HelpURL.trimmed();
    QString text = tr("Some PDF files upload better when using the Advanced method.").toHtmlEscaped();
    // The link is added only when the trimmed help address is non-empty. The label is escaped, and
    // the link's own href is not used.
    if (!help.isEmpty())
        text += QStringLiteral(" <a href=\"how\">%1</a>").arg(tr("Read How.").toHtmlEscaped());
    auto* hint = new QLabel(text, this);
    hint->setTextFormat(Qt::RichText);
    hint->setWordWrap(true);
    if (!help.isEmpty()) {
        // Tab reaches the link and Enter follows it.
        hint->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        hint->setAccessibleName(tr("Read How."));
    }
    // The handler is connected either way, but without a link nothing can trigger it. It opens the
    // trimmed help address with the topic query appended.
    connect(hint, &QLabel::linkActivated, this,
            [this, help] { m_documents.tdm().prompt().openUrl(help + QStringLiteral("?topic=advancedupload")); });
    return hint;
}

TSlideSize TfrmPPTExport::slideSize() const {
    TSlideSize size;
    // set is true only while the row shows and its box is checked. width and height are read from
    // the fields in every case, falling back to 800 and 600.
    size.set = !m_sizeRow->isHidden() && m_setSize->isChecked();
    size.width = slideSide(m_width->text(), kDefaultWidth);
    size.height = slideSide(m_height->text(), kDefaultHeight);
    return size;
}

void TfrmPPTExport::setButtons(bool close, bool upload, bool advanced) {
    // Upload and Advanced stay disabled until a document is chosen, whatever the export asks.
    // Select File is usable whenever Close or Upload is allowed.
    const bool chosen = !m_document.isEmpty();
    m_close->setEnabled(close);
    m_select->setEnabled(upload || close);
    m_upload->setEnabled(upload && chosen);
    m_advanced->setEnabled(advanced && chosen);
}

bool TfrmPPTExport::selectFile(const QString& path) {
    // A name this system could not even write down cannot be handed to the loader.
    const QString name = QFileInfo(path).fileName();
    // The name is encoded to local file-name bytes and decoded back. If it changes on that round
    // trip it is refused with a warning, and the previous choice and rows stay as they were.
    if (QFile::decodeName(QFile::encodeName(name)) != name) {
        ::ui::messageBox(tr("The file name contains non-latin characters.\r\nFiles with non-latin character "
                            "in the name are not supported.\r\nPlease rename your file and try again"),
                         protocol::BoxKind::Warning, protocol::OK, this);
        return false;
    }
    m_document = path;
    m_file->setText(name);
    m_status->setText(tr("Idle"));
    // The rows follow each new choice, so picking a .pdf after a .pptx hides the size row and
    // shows the hint.
    m_sizeRow->setVisible(isSlideShow(path));
    m_pdfHint->setVisible(QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0);
    // Enables all three buttons; Upload and Advanced now pass the chosen-document check too.
    setButtons(true, true, true);
    return true;
}

void TfrmPPTExport::chooseFile() {
    // A missing hook behaves like a cancel.
    const QString path = askFile ? askFile() : QString();
    if (!path.isEmpty())
        selectFile(path);
}

void TfrmPPTExport::upload() {
    // Without a document nothing starts. The size is passed as set only for a shown, checked row.
    if (!m_document.isEmpty())
        m_export->Start(m_document, false, slideSize());
}

void TfrmPPTExport::advancedUpload() {
    // Stops when there is no document, no hook, or the user answers No.
    if (m_document.isEmpty() || !confirmAdvanced || !confirmAdvanced())
        return;
    // Start is called without a slide size on this path, so the size row and the pdf hint are
    // hidden.
    m_sizeRow->hide();
    m_pdfHint->hide();
    m_export->Start(m_document, true);
}

void TfrmPPTExport::reject() {
    // Escape closes like the Close button, and only when it is offered.
    if (m_close->isEnabled())
        QDialog::reject();
}

void TfrmPPTExport::closeEvent(QCloseEvent* event) {
    // Applies the same rule as reject to frame closes and to close() calls, including the one made
    // on finished.
    if (!m_close->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace documents::ui
