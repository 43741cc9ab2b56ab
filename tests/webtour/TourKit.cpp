/*
 * Test helpers: TPageServer answers HTTP requests on a loopback port from a fixed table of linked
 * pages, logs each as "METHOD /path" and closes the connection after one reply. TTourClient adds
 * the participants, documents and web tour subsystems to a client core, then builds the shared
 * browser on the tour. It records every address the tour's navigate signal asks for, and, once
 * enter has run, every successful top-level load of the view.
 */
#include "TourKit.h"

#include <QTcpSocket>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace tourtest {

namespace {

QByteArray page(const QString& title, const QString& body) {
    return QStringLiteral("<!DOCTYPE html><html><head><title>%1</title></head><body>%2</body></html>")
        .arg(title, body)
        .toUtf8();
}

QByteArray content(const QString& path) {
    if (path == QLatin1String("/index.html"))
        return page(QStringLiteral("Index"),
                    QStringLiteral("<a id='next' href='/two.html'>Two</a>"
                                   "<iframe id='frame' src='/frame.html'></iframe>"
                                   "<form id='form' method='post' action='/posted.html'><input name='q' value='1'>"
                                   "</form><button id='pop' onclick=\"window.open('/two.html')\">Pop</button>"));
    if (path == QLatin1String("/frame.html"))
        return page(QStringLiteral("Frame"), QStringLiteral("<a id='inner' href='/two.html'>Inner</a>"));
    if (path == QLatin1String("/two.html"))
        return page(QStringLiteral("Two"), QStringLiteral("<a id='back' href='/index.html'>Index</a>"));
    // The empty array for an unknown path is what answer turns into a 404.
    return {};
}

} // namespace

TPageServer::TPageServer() {
    // Port 0 lets the system pick a free port; url reads it back through serverPort.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            // Each arrival of bytes runs answer again on the same socket.
            connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

QUrl TPageServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void TPageServer::answer(QTcpSocket* socket) {
    // peek leaves the bytes in the socket, so a request whose header is still incomplete returns
    // below and is parsed whole on a later readyRead.
    const QByteArray head = socket->peek(16384);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // "GET /two.html HTTP/1.1" splits into "GET", "/two.html" and the version.
    const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
    if (line.size() < 2)
        return;
    const QString method = QString::fromLatin1(line[0]);
    const QString path = QString::fromLatin1(line[1]);
    // A POST's body is read with the request; its bytes do not matter here.
    socket->readAll();
    m_requests << method + u' ' + path;
    const QByteArray body =
        method == QLatin1String("POST") ? page(QStringLiteral("Posted"), QStringLiteral("Thanks")) : content(path);
    // Any POST gets the "Posted" page, so only an unknown GET path gets a 404.
    const QByteArray status = body.isEmpty() ? "404 Not Found" : "200 OK";
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // One reply per connection, matching the Connection: close header.
    socket->disconnectFromHost();
}

TTourClient::TTourClient(const QString& link) : m_session(link) {
    auto& tdm = m_session.tdm();
    m_participants = &tdm.addSubsystem<session::TParticipants>(tdm);
    m_documents = &tdm.addSubsystem<documents::TDocuments>(tdm);
    // The tour is built on the documents subsystem, so that subsystem is added before it.
    m_tour = &tdm.addSubsystem<webtour::TWebTour>(*m_documents);
    m_browser = std::make_unique<webtour::ui::TfrmSharedBrowser>(*m_tour);
    m_browser->resize(900, 640);
    QObject::connect(m_tour, &webtour::TWebTour::navigate, [this](const QUrl& url) { navigations << url; });
}

TTourClient::~TTourClient() = default;

bool TTourClient::enter() {
    if (!m_session.enterRoom())
        return false;
    m_browser->show();
    QWebEngineView* view = m_browser->view();
    if (!view)
        return false;
    // Failed loads are left out, so loaded holds only pages that finished well.
    QObject::connect(view, &QWebEngineView::loadFinished, [this, view](bool ok) {
        if (ok)
            loaded << view->url();
    });
    return true;
}

int TTourClient::mark(std::int32_t userId) {
    const session::TUserNode* e = m_participants->model().findParticipant(userId);
    return e ? e->activityImageIndex() : -1;
}

void TTourClient::runScript(const QString& script) {
    m_browser->view()->page()->runJavaScript(script);
}

QUrl TTourClient::pageUrl() {
    return m_browser->view()->url();
}

} // namespace tourtest
