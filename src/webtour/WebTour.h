#pragma once
// TWebTour: the room's web links and the synchronized web tour, without any browser engine. Keeps the web-link
// list (24, 25, 40), decides which navigations of the shared browser go to everybody (32) and which only move
// the own view, follows pushed pages and acknowledges them once loaded (55), opens the page of a tour under way
// at room entry (121), and ends the tour when the leader closes the browser (65).
//
// The browser view tells this object what its page does (navigationRequested, pageLoadStarted, pageLoaded) and
// does what it asks (navigate, showAddress). Main thread only.

#include "documents/Documents.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace webtour {

/// Whether an address may be opened in the shared browser: web pages (http, https) and "about:blank" only; a
/// pushed file:, data: or javascript: address would reach into the participant's machine or run as the page.
bool mayOpen(const QUrl& url);
/// The address as the shared browser takes it: user input such as "example.org" becomes "http://example.org".
QUrl sharedAddress(const QString& text);

class TWebTour : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    explicit TWebTour(documents::TDocuments& documents);

    protocol::TDM& tdm() { return m_tdm; }
    documents::TDocuments& documents() { return m_documents; }

    /// The web-link list as the server last sent it.
    const std::vector<wire::ResourceRecord>& links() const { return m_links; }
    /// Addresses the local leader has pushed, once each, oldest first (the address box's drop-down list).
    const QStringList& history() const { return m_history; }
    std::int32_t leaderId() const { return m_leaderId; }
    /// The own account role gives tour leadership and the address box (1000 or more).
    bool mayLead() const;

    /// Code 24.
    void RequestLinks();
    /// Code 25 with the link's record; only while connected.
    void BookmarkLink(const QString& address, const QString& title);
    /// The "Web Links" window's "Delete": asks and sends 40 with library rights, else tells the user why not.
    void DeleteLink(const wire::ResourceRecord& link);
    /// Switches to the browser view, makes the asker the tour leader and navigates there. An address the shared
    /// browser may not open is refused with a message instead.
    void OpenSharedPage(const QString& address, std::int32_t askerId, const QString& title);
    /// The "Web Tour" button: the browser for everybody (118 with 1) and for the own view.
    void startTour();

    /// The browser view was shown: nobody leads it until somebody tells it where to go.
    void browserShown();
    /// The local user closed the shared browser: with the right to use the boards, everybody goes back (65).
    void browserClosed();

    /// Before each navigation of the shared browser: returns whether it may go ahead. Top-level navigations of
    /// the local leader (a moderator) are pushed; title is the page being left.
    bool navigationRequested(const QUrl& url, bool isMainFrame, bool carriesFormData, const QString& title);
    /// A top-level load began; the first after a push is the one acknowledged.
    void pageLoadStarted();
    /// A top-level load ended; a successful load of the remembered page is acknowledged to the leader.
    void pageLoaded(bool ok);
    /// A page wants a new window: true lets it open (asks when pop-ups are blocked).
    bool allowPopup();

signals:
    void linksChanged();
    /// A bookmark was stored: the window empties its fields.
    void bookmarked();
    /// Show the browser in the main area.
    void browserViewWanted();
    /// Make the shared browser go there.
    void navigate(const QUrl& url);
    /// Show this text in the address box.
    void showAddress(const QString& address);
    void historyChanged();

private:
    void registerHandlers();
    void onLinkList(const protocol::Message& m);
    void onBookmarked(const protocol::Message& m);
    void onPush(const protocol::Message& m);
    void onBrowserPage(const protocol::Message& m);
    void onTourClosed(const protocol::Message& m);
    void pushPage(const QUrl& url, const QString& title, bool carriesFormData);
    /// Message boxes wait for the user; a handler must not keep the reader waiting with them.
    void tell(const QString& text, protocol::BoxKind kind);
    QString ownName();

    documents::TDocuments& m_documents;
    protocol::TDM& m_tdm;
    std::vector<wire::ResourceRecord> m_links;
    QStringList m_history;
    std::int32_t m_leaderId = 0;
    /// The first top-level load since the page was forgotten: its successful end is acknowledged.
    bool m_pageRemembered = false;
};

} // namespace webtour
