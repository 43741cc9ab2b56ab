#pragma once
// What the web tour tests share: a small HTTP server with linked pages (a frame, a form that posts, a pop-up),
// and a client core with the tour and its browser view shown in a window of its own.

#include "documents/Documents.h"
#include "session/Participants.h"
#include "support/SessionClient.h"
#include "webtour/WebTour.h"
#include "webtour/ui/SharedBrowser.h"

#include <QTcpServer>
#include <QUrl>

#include <memory>

namespace tourtest {

/// Serves a few linked pages on 127.0.0.1 from the test's own event loop: "/index.html" (a link to two, a frame,
/// a form that posts, a button that opens a pop-up), "/frame.html", "/two.html"; a POST to any path answers with
/// a page titled "Posted".
class TPageServer : public QObject {
public:
    TPageServer();
    QUrl url(const QString& path) const;
    /// Requests served, as "METHOD /path".
    const QStringList& requests() const { return m_requests; }

private:
    void answer(class QTcpSocket* socket);

    QTcpServer m_server;
    QStringList m_requests;
};

class TTourClient {
public:
    explicit TTourClient(const QString& link);
    ~TTourClient();

    protocol::TDM& tdm() { return m_session.tdm(); }
    testing_support::ScriptedPrompt& prompt() { return m_session.prompt(); }
    webtour::TWebTour& tour() { return *m_tour; }
    session::TParticipants& participants() { return *m_participants; }
    webtour::ui::TfrmSharedBrowser& browser() { return *m_browser; }
    /// Signs in, enters the room and shows the browser.
    bool enter();
    std::int32_t id() { return tdm().ownUserId(); }

    /// Addresses the tour told the browser to open, in order (pushes, the page of a tour under way, own choices).
    QList<QUrl> navigations;
    /// Top-level loads that ended well, in order.
    QList<QUrl> loaded;

    /// The acknowledgement mark of a participant in this client's list (-1 when none).
    int mark(std::int32_t userId);
    /// Runs a script in the shown page (a click on a link, a form sent).
    void runScript(const QString& script);
    /// The address the page shows now.
    QUrl pageUrl();

private:
    testing_support::SessionClient m_session;
    session::TParticipants* m_participants = nullptr;
    documents::TDocuments* m_documents = nullptr;
    webtour::TWebTour* m_tour = nullptr;
    std::unique_ptr<webtour::ui::TfrmSharedBrowser> m_browser;
};

} // namespace tourtest
