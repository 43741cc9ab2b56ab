/*
 * Shows HTML pages in a tool window: the room's welcome page filling the room area, or the
 * moderator tips at a fixed size centred on it. load shows a loading line, joins any earlier
 * worker, and tags the new download with a higher m_request number. The worker downloads into one
 * temp file and hands the result to pageArrived on the main thread. pageArrived drops answers
 * whose number is no longer current, then shows the page or an error. Built-in tips bump the
 * number too, so a download still on its way is discarded, and the destructor joins the worker.
 */
#include "protocol/ui/WelcomeWindow.h"

#include "net/HttpClient.h"
#include "protocol/MainThreadGate.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace protocol::ui {
namespace {

// A page larger than this is not a welcome page; what arrived is shown cut.
constexpr qint64 kMaxPageBytes = 2 * 1024 * 1024;

// A file that cannot be opened gives an empty string, so the browser shows a blank page; at most
// kMaxPageBytes (2 MiB) are read.
QString pageText(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(kMaxPageBytes));
}

} // namespace

TfrmWelcome::TfrmWelcome(QString tempFolder, net::ProxySettings proxy, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_tempFolder(std::move(tempFolder)), m_proxy(std::move(proxy)) {
    setObjectName(QStringLiteral("TfrmWelcome"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("welcomeAddress"));
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_browser = new QTextBrowser(this);
    // Links are not followed inside the text browser; anchorClicked sends them to the desktop's
    // browser instead.
    m_browser->setOpenLinks(false);
    // Links leave the room's window for the desktop's browser.
    connect(m_browser, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
    m_tipsBox = new QCheckBox(QStringLiteral("Show tips on startup"), this);
    connect(m_tipsBox, &QCheckBox::toggled, this, &TfrmWelcome::showTipsChanged);
    m_openButton = new QPushButton(QStringLiteral("Open in Browser"), this);
    connect(m_openButton, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(QUrl(m_address)); });
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_tipsBox);
    bottom->addStretch(1);
    bottom->addWidget(m_openButton);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_browser, 1);
    layout->addLayout(bottom);
}

TfrmWelcome::~TfrmWelcome() {
    // The join happens before any member is destroyed, because the worker's final call still uses
    // this window.
    joinDownload();
}

void TfrmWelcome::joinDownload() {
    // A default-built or already-joined thread is not joinable, so repeated calls are harmless.
    if (m_download.joinable())
        m_download.join();
}

void TfrmWelcome::showWelcome(const QString& address, const QRect& area) {
    setWindowTitle(QStringLiteral("Welcome"));
    m_tipsBox->hide();
    setGeometry(area);
    load(address);
    show();
    raise();
}

void TfrmWelcome::showTips(const QString& address, const QRect& area, bool showTips) {
    setWindowTitle(QStringLiteral("Tips for Moderators"));
    {
        // Signals are blocked while the saved value is set, so showTipsChanged reports only
        // changes the user makes.
        const QSignalBlocker block(m_tipsBox);
        m_tipsBox->setChecked(showTips);
    }
    m_tipsBox->show();
    resize(kTipsWidth, kTipsHeight);
    // For example, an area centred on (960, 540) puts the 650 x 480 window's top-left at (635,
    // 300).
    move(area.center() - QPoint(kTipsWidth / 2, kTipsHeight / 2));
    if (address.isEmpty()) {
        // Raising the number makes pageArrived ignore any download still running for an earlier
        // address.
        ++m_request;
        m_address.clear();
        m_title->setText(QStringLiteral("Tips for moderators"));
        m_openButton->hide();
        m_browser->setHtml(builtInTips());
        m_loaded = true;
    } else {
        load(address);
    }
    show();
    raise();
}

void TfrmWelcome::load(const QString& address) {
    m_address = address;
    m_loaded = false;
    m_title->setText(address);
    m_openButton->setVisible(!address.isEmpty());
    m_browser->setHtml(QStringLiteral("<p style='color: gray'>Loading %1 ...</p>").arg(address.toHtmlEscaped()));
    // Assigning to a std::thread that is still joinable calls std::terminate, so the previous
    // worker is joined first.
    joinDownload();
    // Each load gets the next number; after a second load it is 2, and an answer tagged 1 is
    // dropped.
    const int request = ++m_request;
    const QString file = QDir(m_tempFolder).filePath(QStringLiteral("welcome-page.html"));
    // The answer goes to this window while it lives; the destructor waits for the worker, so it never outlives it.
    m_download = std::thread([this, request, url = address.toStdString(), file, proxy = m_proxy] {
        const net::HttpResult r = net::httpDownload(url, file.toStdString(), proxy, kDownloadTimeoutMs);
        const QString error = r.ok ? QString() : QString::fromStdString(r.error);
        runOnMain(this, [this, request, ok = r.ok, file, error] { pageArrived(request, ok, file, error); });
    });
}

void TfrmWelcome::pageArrived(int request, bool ok, const QString& file, const QString& error) {
    // A stale answer is dropped, and its file is not removed here; the current load later writes
    // over the same file name.
    if (request != m_request)
        return;
    m_loaded = true;
    if (ok) {
        m_browser->setHtml(pageText(file));
        // The page is already in the browser, so its downloaded copy is removed right away.
        QFile::remove(file);
        return;
    }
    // The error text and the address are HTML-escaped, so they appear as plain text and not as
    // markup.
    m_browser->setHtml(QStringLiteral("<p>The page could not be loaded: %1</p><p>Address: %2</p>")
                           .arg(error.toHtmlEscaped(), m_address.toHtmlEscaped()));
}

// A static HTML page in English, used by showTips when no address is configured.
QString TfrmWelcome::builtInTips() {
    return QStringLiteral(
        "<h2>Tips for moderators</h2>"
        "<ul>"
        "<li><b>Microphones:</b> click a participant's microphone icon to give or take the microphone. Participants "
        "who ask for it show a request icon.</li>"
        "<li><b>Raised hands</b> are numbered in the order they went up; <i>Participants - Sort by Raised Hand "
        "Number</i> puts them on top. <i>Clear Motions</i> lowers every hand at once.</li>"
        "<li><b>The right-click menu</b> of a participant gives the whiteboards, promotes to moderator or removes "
        "from the session.</li>"
        "<li><b>Chat:</b> the chat menu sets who may chat; the session notes can be switched off for everyone from "
        "the notes page.</li>"
        "<li><b>Whiteboards:</b> what you draw is seen by everybody; participants draw once you give them the "
        "boards.</li>"
        "</ul>"
        "<p>Untick <i>Show tips on startup</i> to stop this window from opening when you enter a room.</p>");
}

} // namespace protocol::ui
