/*
 * Shared web browsing for a session. It registers handlers on the hub's dispatcher for the link
 * list, bookmarks, delete answers, page pushes, browser page queries and tour closes, and passes
 * them to the browser UI as signals. A leader's main-frame navigations are pushed to the others as
 * web-link resource records. A page opened from a push is acknowledged to the sender after it
 * loads. m_leaderId and m_pageRemembered carry this state: OpenSharedPage and onBrowserPage set
 * them, and navigationRequested and pageLoaded read them.
 */
#include "webtour/WebTour.h"

#include "documents/ResourceTypes.h"
#include "protocol/MessageCatalogue.h"
#include "wire/SessionRecords.h"
#include "wire/WebTourRecords.h"

#include <QCoreApplication>
#include <QTimer>

namespace webtour {

namespace {

using protocol::code;
using protocol::Msg;

constexpr int kBrowserView = 1;

} // namespace

bool mayOpen(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return url == QUrl(QStringLiteral("about:blank"));
}

QUrl sharedAddress(const QString& text) {
    // Qt's user-input parsing adds a scheme where the text lacks one, so "example.com" becomes an
    // http address.
    return QUrl::fromUserInput(text.trimmed());
}

TWebTour::TWebTour(documents::TDocuments& documents) : m_documents(documents), m_tdm(documents.tdm()) {
    registerHandlers();
}

void TWebTour::registerHandlers() {
    auto& d = m_tdm.dispatcher();
    d.registerHandler(code(Msg::msgWebLinkList), [this](const protocol::Message& m) { onLinkList(m); });
    d.registerHandler(code(Msg::msgWebLinkAdd), [this](const protocol::Message& m) { onBookmarked(m); });
    // The list is refreshed only when the documents side reports that the deletion succeeded.
    d.registerHandler(code(Msg::msgDelete40), [this](const protocol::Message& m) {
        if (m_documents.DeleteAnswered(m.header.status))
            RequestLinks();
    });
    d.registerHandler(code(Msg::msgPush32), [this](const protocol::Message& m) { onPush(m); });
    d.registerHandler(code(Msg::msgBrowserQuery), [this](const protocol::Message& m) { onBrowserPage(m); });
    d.registerHandler(code(Msg::msgTourClosed), [this](const protocol::Message& m) { onTourClosed(m); });
}

bool TWebTour::mayLead() const {
    // Roles are compared by order, so the moderator role and any role above it may lead.
    return m_tdm.ownUser().accountRole() >= wire::kModeratorRole;
}

void TWebTour::RequestLinks() {
    m_tdm.send(code(Msg::msgWebLinkList));
}

void TWebTour::onLinkList(const protocol::Message& m) {
    auto r = m.payload();
    m_links = wire::readWebLinkList(r);
    emit linksChanged();
}

QString TWebTour::ownName() {
    // The participant hook may be unset or may find no one. The account's full name is then used.
    const auto own = m_tdm.hooks().participant ? m_tdm.hooks().participant(m_tdm.ownUserId()) : std::nullopt;
    return own ? own->displayName : QString::fromStdString(m_tdm.ownUser().fullName());
}

// A web link's record, as bookmarks and pushes send it.
static wire::ResourceRecord linkRecord(const QString& address, const QString& title, const QString& owner) {
    wire::ResourceRecord r;
    // The trimmed UTF-8 address is stored as both name and path, and the trimmed title as the
    // comment.
    const QByteArray a = address.trimmed().toUtf8();
    r.setName(a.toStdString());
    r.setPath(a.toStdString());
    r.setComment(title.trimmed().toStdString());
    r.setExt(wire::kWebLinkExt);
    r.setOwner(owner.toStdString());
    return r;
}

void TWebTour::BookmarkLink(const QString& address, const QString& title) {
    // While disconnected, the bookmark is silently dropped.
    if (m_tdm.connected())
        m_tdm.send(code(Msg::msgWebLinkAdd), {linkRecord(address, title, ownName()).shortBytes()});
}

void TWebTour::onBookmarked(const protocol::Message& m) {
    // A non-zero status means the upload failed. Only a success refreshes the list and emits
    // bookmarked.
    if (m.header.status != 0) {
        tell(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Error occured while uploading resource! Please try again.")),
             protocol::BoxKind::Error);
        return;
    }
    RequestLinks();
    emit bookmarked();
}

void TWebTour::DeleteLink(const wire::ResourceRecord& link) {
    // Rights are checked locally, so no delete request is sent without them.
    if (!m_documents.hasLibraryRights()) {
        tell(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "You don't have permission to delete public resources.")),
             protocol::BoxKind::Warning);
        return;
    }
    m_documents.DeleteResource(link, documents::TLibraryKind::WebLinks);
}

void TWebTour::OpenSharedPage(const QString& address, std::int32_t askerId, const QString& title) {
    Q_UNUSED(title);
    const QUrl url = sharedAddress(address);
    if (!mayOpen(url)) {
        tell(QCoreApplication::translate("Messages", "The shared browser opens web pages only (http and https "
                                                     "addresses). This address was not opened:\r\n%1")
                 .arg(address.trimmed()),
             protocol::BoxKind::Warning);
        return;
    }
    emit browserViewWanted();
    // The asker becomes the leader. Resetting m_pageRemembered means only a load that starts after
    // this arms an acknowledgement.
    m_leaderId = askerId;
    m_pageRemembered = false;
    emit navigate(url);
    emit showAddress(address.trimmed());
}

void TWebTour::startTour() {
    emit browserViewWanted();
    // Every caller gets the browser view, but only a moderator tells the others to switch.
    if (m_tdm.moderator())
        m_tdm.sendI32(code(Msg::msgViewSwitch), kBrowserView);
}

void TWebTour::browserShown() {
    // With the leader cleared, navigationRequested pushes nothing until a shared page names one
    // again.
    m_leaderId = 0;
}

void TWebTour::browserClosed() {
    // Only moderators or users who may write boards announce the end of the tour.
    if (m_tdm.moderator() || m_tdm.ownPermissions().mayWriteBoards)
        m_tdm.send(code(Msg::msgTourClosed));
}

bool TWebTour::navigationRequested(const QUrl& url, bool isMainFrame, bool carriesFormData, const QString& title) {
    // Subframe navigations are always allowed and never pushed.
    if (!isMainFrame)
        return true;
    // Pushing needs all three: the own user is the leader, the leader is non-zero, and the role
    // may lead. Navigation itself is allowed in every case.
    if (m_leaderId != m_tdm.ownUserId() || m_leaderId == 0 || !mayLead())
        return true;
    const QString address = url.toString();
    // The history keeps each address once, in order of first visit.
    if (!m_history.contains(address)) {
        m_history << address;
        emit historyChanged();
    }
    emit showAddress(address);
    pushPage(url, title, carriesFormData);
    return true;
}

void TWebTour::pushPage(const QUrl& url, const QString& title, bool carriesFormData) {
    // Form posts are still pushed; the warning only tells the leader about it.
    if (carriesFormData)
        tell(QStringLiteral(QT_TRANSLATE_NOOP("Messages", "You are trying to post data to the website. Aulora Live "
                                                          "allows posting data to websites but students' browsers may "
                                                          "not be synchronized after that!")),
             protocol::BoxKind::Warning);
    m_documents.PushResource(linkRecord(url.toString(), title, ownName()), documents::TPushKind::WebAddress);
}

void TWebTour::pageLoadStarted() {
    // Each load start arms one acknowledgement, and pageLoaded spends it.
    m_pageRemembered = true;
}

void TWebTour::pageLoaded(bool ok) {
    // A failed load (an aborted page, an error page) is not the page the leader sent.
    if (!m_pageRemembered || !ok)
        return;
    m_pageRemembered = false;
    m_documents.SendAcknowledge(m_leaderId);
}

bool TWebTour::allowPopup() {
    // Popups are allowed unless BlockPopups is set. If it is set, a Yes/No prompt decides for this
    // popup only.
    if (!m_tdm.settings().BlockPopups)
        return true;
    return m_tdm.prompt().messageBox(
               QStringLiteral(QT_TRANSLATE_NOOP(
                   "Messages", "This web site is trying to open a popup window.\r\nPop up windows are currently "
                               "blocked.\r\nDo you want to allow this pop up window to open this time only?\r\n(You "
                               "can configure the pop up settings from File - Settings - Notifications menu.)")),
               protocol::BoxKind::Confirmation, protocol::Yes | protocol::No) == protocol::Yes;
}

void TWebTour::onPush(const protocol::Message& m) {
    // A failed push is ignored. The sender's user id becomes the leader to acknowledge.
    if (m.header.status != 0)
        return;
    auto r = m.payload();
    wire::ResourceRecord link;
    link.readShort(r);
    OpenSharedPage(documents::text(link.name()), m.header.userId, documents::text(link.comment()));
}

void TWebTour::onBrowserPage(const protocol::Message& m) {
    auto r = m.payload();
    // The address is decoded as Latin-1 and trimmed. Empty addresses, and addresses that mayOpen
    // rejects, are ignored without a message.
    const QString address = QString::fromLatin1(wire::readBrowserPage(r)).trimmed();
    if (address.isEmpty())
        return;
    const QUrl url = sharedAddress(address);
    if (!mayOpen(url))
        return;
    // A tour under way: the page opens without a leader, so nothing is pushed or acknowledged, and the view
    // messages decide whether the browser shows.
    m_leaderId = 0;
    m_pageRemembered = false;
    emit navigate(url);
    emit showAddress(address);
}

void TWebTour::onTourClosed(const protocol::Message& m) {
    if (m.header.status != 0)
        return;
    // The close is posted with the closing user's id, and that user then gets an acknowledgement.
    m_tdm.post(protocol::WM::TourClosed, m.header.userId);
    m_documents.SendAcknowledge(m.header.userId);
}

void TWebTour::tell(const QString& text, protocol::BoxKind kind) {
    // A zero-delay single shot opens the box from the event loop after the current handler
    // returns. Text and kind are captured by value, and the context object drops the call if this
    // object is gone.
    QTimer::singleShot(0, this, [this, text, kind] { m_tdm.prompt().messageBox(text, kind, protocol::OK); });
}

} // namespace webtour
