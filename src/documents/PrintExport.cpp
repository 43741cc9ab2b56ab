#include "documents/PrintExport.h"

#include "docloader/HandOff.h"
#include "documents/ResourceTypes.h"
#include "platform/DocumentOpener.h"
#include "platform/LoaderPrinter.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

namespace documents {

namespace {

constexpr int kManyPages = 10;
// Read one byte more than a notice has, so a longer datagram shows as one.
constexpr std::size_t kNoticeReadBytes = wire::PrintNotice::kSize + 1;

constexpr char kAdvancedNeedsCups[] = QT_TRANSLATE_NOOP(
    "Messages",
    "The advanced upload prints the document to the \"Aulora Live Document Loader\" printer, which needs the CUPS "
    "print service.\r\nCUPS is not running on this computer. Install and start it (the \"cups\" package) to use "
    "the advanced upload, or use the Upload button: it needs no printer.");

constexpr char kFirstUse[] = QT_TRANSLATE_NOOP(
    "Messages",
    "It seems that this is the first time to use the Aulora Live document loader.\r\nAulora Live will now try to "
    "prepare your system for presenting files in your virtual room.\r\nThis may take some time. Please be "
    "patient.\r\n\r\nClick the OK button to continue.");

} // namespace

TPrintExport::TPrintExport(TDocuments& documents, QString tag, Options options, QObject* parent)
    : QObject(parent), m_documents(documents), m_tdm(documents.tdm()), m_tag(std::move(tag)),
      m_options(std::move(options)) {
    confirmManyPages = [this](int pages) {
        const QString text = QCoreApplication::translate(
                                 "Messages", "The file you are about to upload contains %1 pages. \r\nIf you are on a "
                                             "slow Internet connection it may take some time to upload them.\r\n\r\n"
                                             "Click OK to continue or Cancel to quit without uploading.")
                                 .arg(pages);
        return m_tdm.prompt().messageBox(text, protocol::BoxKind::Information, protocol::OK | protocol::Cancel) ==
               protocol::OK;
    };
}

TPrintExport::~TPrintExport() {
    setBusyCursor(false);
    if (m_loader) {
        m_loader->disconnect(this);
        m_loader->kill();
        m_loader->waitForFinished(2000);
    }
}

void TPrintExport::setBusyCursor(bool on) {
    if (on == m_busyCursor || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    m_busyCursor = on;
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

bool TPrintExport::Start(const QString& document, bool advanced, TSlideSize size) {
    if (m_state != State::Idle)
        return false;
    emit buttonsChanged(false, false, false);
    emit statusChanged(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Preparing...")));
    if (advanced) {
        const auto printer = platform::loaderPrinterStatus();
        if (!printer.printService) {
            fail(QString::fromLatin1(kAdvancedNeedsCups));
            return false;
        }
        QString error;
        if (!printer.installed &&
            (m_tdm.prompt().messageBox(QString::fromLatin1(kFirstUse), protocol::BoxKind::Confirmation, protocol::OK) !=
                 protocol::OK ||
             !platform::installLoaderPrinter(m_tdm.folders().program + QStringLiteral("aulora-docloader-backend"),
                                             m_tdm.folders().program + QStringLiteral("aulora-docloader"), error))) {
            fail(QCoreApplication::translate("Messages", "The document loader printer could not be installed:\r\n%1")
                     .arg(error));
            return false;
        }
    }
    setBusyCursor(true);
    if (!prepareFolder()) {
        setBusyCursor(false);
        m_tdm.prompt().messageBox(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Unable to prepare the Export Folder")),
                                  protocol::BoxKind::Error, protocol::Cancel);
        fail(QString());
        return false;
    }
    if (!listen()) {
        fail(QCoreApplication::translate("Messages",
                                         "Aulora Live cannot receive the document loader's pages: port %1 is used by "
                                         "another program. Close it (or another Aulora Live) and try again.")
                 .arg(m_options.noticePort));
        return false;
    }
    writeHandOff();
    m_document = document;
    m_key = presentationKey(m_tdm.ownUserId(), QDateTime::currentMSecsSinceEpoch());
    m_pages.clear();
    m_state = State::Converting;
    if (advanced) {
        // The user prints the document from its own program; the printer's pages come as notices.
        platform::documentOpener().open(document);
        emit buttonsChanged(true, false, false);
        emit statusChanged(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Waiting for a print job.")));
        return true;
    }
    return startLoader(document, size);
}

bool TPrintExport::prepareFolder() {
    // A folder of its own for every export, even two within the same millisecond.
    qint64 tick = QDateTime::currentMSecsSinceEpoch();
    while (QFileInfo::exists(m_tdm.folders().temp + QString::number(tick)))
        ++tick;
    m_exportFolder = m_tdm.folders().temp + QString::number(tick) + u'/';
    // The index file is named like the document; in a folder of its own it can never replace a page.
    m_indexFile = m_exportFolder + QStringLiteral("index/");
    return QDir().mkpath(m_indexFile);
}

bool TPrintExport::listen() {
    if (m_listener.bound())
        return true;
    if (!m_listener.bind(docloader::kDefaultHost.toStdString(), m_options.noticePort))
        return false;
    m_notifier = new QSocketNotifier(m_listener.fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        while (const auto datagram = m_listener.receive(kNoticeReadBytes))
            handleNotice(*datagram);
    });
    return true;
}

void TPrintExport::writeHandOff() {
    auto& store = m_tdm.store();
    store.writeSetting(docloader::kHandOffKey, docloader::kExportFolderValue, QDir::toNativeSeparators(m_exportFolder));
    store.writeSetting(docloader::kHandOffKey, docloader::kPatternValue, docloader::kDefaultPattern);
    store.writeSetting(docloader::kHandOffKey, docloader::kHostValue, docloader::kDefaultHost);
    store.writeSetting(docloader::kHandOffKey, docloader::kPortValue, int(m_listener.port()));
    store.sync();
}

bool TPrintExport::startLoader(const QString& document, TSlideSize size) {
    // Absolute: the loader runs in the export folder.
    const QString program =
        QFileInfo(m_options.loaderProgram.isEmpty() ? m_tdm.folders().program + QStringLiteral("aulora-docloader")
                                                    : m_options.loaderProgram)
            .absoluteFilePath();
    QStringList args{QStringLiteral("--export-folder"), m_exportFolder,
                     QStringLiteral("--pattern"),       docloader::kDefaultPattern,
                     QStringLiteral("--host"),          docloader::kDefaultHost,
                     QStringLiteral("--port"),          QString::number(m_listener.port())};
    if (size.set)
        args << QStringLiteral("--width") << QString::number(size.width) << QStringLiteral("--height")
             << QString::number(size.height);
    args << document;
    m_loader = new QProcess(this);
    m_loader->setWorkingDirectory(m_exportFolder);
    m_loader->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_loader, &QProcess::finished, this, &TPrintExport::onLoaderFinished);
    m_loader->start(program, args);
    if (m_loader->waitForStarted(10000)) {
        emit statusChanged(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Converting the document...")));
        return true;
    }
    const int code = int(m_loader->error());
    m_loader->deleteLater();
    m_loader = nullptr;
    m_state = State::Idle;
    setBusyCursor(false);
    m_tdm.prompt().messageBox(
        QCoreApplication::translate("Messages",
                                    "An error occured while trying to process the file.\r\nIt is either not present "
                                    "or there is no application associated with this file.\r\nThe error code "
                                    "returned was: %1\r\nFile Name: %2")
            .arg(code)
            .arg(document),
        protocol::BoxKind::Error, protocol::OK);
    fail(QString());
    return false;
}

void TPrintExport::onLoaderFinished(int exitCode, QProcess::ExitStatus status) {
    const QString reason = QString::fromLocal8Bit(m_loader->readAllStandardError()).trimmed();
    m_loader->deleteLater();
    m_loader = nullptr;
    // A loader that ended without finishing its job would leave the window waiting for ever.
    if (m_state == State::Converting && (status != QProcess::NormalExit || exitCode != 0)) {
        m_state = State::Idle;
        setBusyCursor(false);
        fail(QCoreApplication::translate("Messages", "This document could not be turned into pages.\r\n%1")
                 .arg(reason.isEmpty() ? QCoreApplication::translate("Messages", "The document loader stopped.")
                                       : reason.left(500)));
    }
}

std::optional<QString> TPrintExport::acceptedPage(const wire::PrintNotice& notice) const {
    const QFileInfo page(QFile::decodeName(QByteArray::fromStdString(notice.path())));
    const QString folder = QFileInfo(m_exportFolder).canonicalFilePath();
    if (folder.isEmpty() || !page.isFile() || page.isSymLink())
        return std::nullopt;
    const QString canonical = page.canonicalFilePath();
    if (!canonical.startsWith(folder + u'/') || canonical.startsWith(QFileInfo(m_indexFile).canonicalFilePath()))
        return std::nullopt;
    return canonical;
}

void TPrintExport::handleNotice(std::span<const std::uint8_t> datagram) {
    if (datagram.size() != wire::PrintNotice::kSize)
        return;
    wire::PrintNotice notice;
    wire::ByteReader r(datagram);
    notice.read(r);
    emit activated();
    // Notices outside an export, or after its job has finished, belong to nothing.
    if (m_state != State::Converting)
        return;
    switch (notice.kind()) {
    case wire::PrintNotice::PageWritten: {
        const auto page = acceptedPage(notice);
        if (!page)
            return;
        m_pages << *page;
        emit statusChanged(QCoreApplication::translate("Messages", "Counting ... %1").arg(notice.value()));
        break;
    }
    case wire::PrintNotice::JobStarted:
        setBusyCursor(false);
        break;
    case wire::PrintNotice::JobFinished:
        setBusyCursor(false);
        jobFinished();
        break;
    default:
        break;
    }
}

void TPrintExport::jobFinished() {
    QStringList names;
    for (const QString& page : m_pages)
        names << QFileInfo(page).fileName();
    const QString name = QFileInfo(m_document).fileName();
    m_indexFile += name;
    writeIndexFile(m_indexFile, name, name, int(m_pages.size()), names);
    m_state = State::Uploading;
    emit progressChanged(0, int(m_pages.size()));
    // As the window message 1025 it posts itself: the notice handler returns first.
    QTimer::singleShot(0, this, &TPrintExport::UploadPages);
}

void TPrintExport::UploadPages() {
    if (m_state != State::Uploading)
        return;
    emit activated();
    emit buttonsChanged(true, false, false);
    const int n = int(m_pages.size());
    if (n > kManyPages && (!confirmManyPages || !confirmManyPages(n))) {
        m_state = State::Idle;
        emit statusChanged(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Idle")));
        emit buttonsChanged(true, true, true);
        return;
    }
    emit buttonsChanged(false, false, false);
    m_sender = std::make_unique<TPresentationSender>(m_documents, m_key, m_tag, m_tdm.ownUser().room());
    connect(m_sender.get(), &TPresentationSender::pageStarted, this, [this](int i, int total) {
        emit statusChanged(QCoreApplication::translate("Messages", "Uploading Page %1 of %2").arg(i).arg(total));
    });
    connect(m_sender.get(), &TPresentationSender::pageEnded, this,
            [this](int i, int total) { emit progressChanged(i, total); });
    connect(m_sender.get(), &TPresentationSender::finished, this, [this](bool stored) {
        m_state = State::Idle;
        m_tdm.prompt().messageBox(
            QString::fromLatin1(stored ? QT_TRANSLATE_NOOP("Messages", "The file was successfully exported to server. "
                                                                       "\r\nIt is now available in the Presentations' "
                                                                       "library.\r\nDouble click on it to launch the "
                                                                       "first page.")
                                       : QT_TRANSLATE_NOOP("Messages", "Some errors occured while converting the file. "
                                                                       "\r\nSome pages were not uploaded. You may need "
                                                                       "to retry.")),
            protocol::BoxKind::Information, protocol::OK);
        emit buttonsChanged(true, true, true);
        emit finished(stored);
    });
    m_sender->send(m_pages, m_indexFile, n);
}

void TPrintExport::fail(const QString& text) {
    m_state = State::Idle;
    setBusyCursor(false);
    if (!text.isEmpty())
        m_tdm.prompt().messageBox(text, protocol::BoxKind::Error, protocol::OK);
    emit statusChanged(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Idle")));
    emit buttonsChanged(true, true, true);
}

} // namespace documents
