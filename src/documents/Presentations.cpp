/*
 * Drives the room's presentations: it requests and keeps the list filtered by tag, opens a
 * presentation and steps through its pages as whiteboard slides, and deletes presentations through
 * TDocuments. The constructor registers the list, delete and slide handlers and installs the
 * whiteboard's upload hook, which the destructor removes again. LaunchPage either hands a page to
 * the showSlideBoard hook or sends a slide request and shows a progress box that onSlide hides.
 * m_open holds the open presentation and its current page, and every step re-checks the board
 * permission.
 */
#include "documents/Presentations.h"

#include "documents/PresentationSender.h"
#include "documents/ResourceTypes.h"
#include "protocol/MessageCatalogue.h"
#include "wire/SessionRecords.h"
#include <QCoreApplication>

namespace documents {

namespace {

using protocol::code;
using protocol::Msg;

constexpr char kSlideRefused[] = QT_TRANSLATE_NOOP(
    "Messages",
    "Unable to launch the slide. It may has been deleted or there might be no more free whiteboards. Please try to "
    "remove some boards first and then try again.");

} // namespace

// Only neighbouring duplicates, compared case-insensitively, collapse, so a list sorted by tag
// yields each tag once. For example, tags "A", "a", "B", "A" give the show-all entry, "A", "B",
// "A". Leading empty tags are skipped because previous starts empty.
QStringList tagBoxEntries(const std::vector<wire::ResourceRecord>& list) {
    QStringList entries{kShowAllFiles};
    QString previous;
    for (const auto& item : list) {
        const QString tag = text(item.tag());
        if (tag.compare(previous, Qt::CaseInsensitive) != 0 && tag.compare(kShowAllFiles, Qt::CaseInsensitive) != 0)
            entries << tag;
        previous = tag;
    }
    return entries;
}

// The record's comment serves as the folder. For example, comment "Pres_42_1700" and page 3 give
// "Pres_42_1700\Slide_3.jpg".
QString slidePath(const wire::ResourceRecord& presentation, int page) {
    return text(presentation.comment()) + QStringLiteral("\\Slide_") + QString::number(page) + QStringLiteral(".jpg");
}

// For example, page 2 of "Intro" gives "  Slide 2 of Intro", with two leading spaces.
QString slideCaption(const wire::ResourceRecord& presentation, int page) {
    return QStringLiteral("  Slide ") + QString::number(page) + QStringLiteral(" of ") + text(presentation.name());
}

TPresentations::TPresentations(TDocuments& documents) : m_documents(documents), m_tdm(documents.tdm()) {
    auto& d = m_tdm.dispatcher();
    d.registerHandler(code(Msg::msgPresentationList), [this](const protocol::Message& m) { onList(m); });
    d.registerHandler(code(Msg::msgDelete58), [this](const protocol::Message& m) { onDeleted(m); });
    d.registerHandler(code(Msg::msgSlide), [this](const protocol::Message& m) { onSlide(m); });
    // The whiteboard window stores a board as a one-page presentation; it goes up like any other.
    m_tdm.hooks().uploadPresentation = [this](const protocol::PresentationUpload& upload,
                                              std::function<void(bool ok)> done) {
        // Each upload gets its own sender parented to this object; it deletes itself through
        // deleteLater once finished and passes the stored flag on to done.
        auto* sender = new TPresentationSender(m_documents, upload.key, upload.group, m_tdm.ownUser().room(), this);
        connect(sender, &TPresentationSender::finished, sender, [sender, done = std::move(done)](bool stored) {
            sender->deleteLater();
            done(stored);
        });
        sender->send(upload.pages, upload.indexFile, int(upload.pages.size()));
    };
}

TPresentations::~TPresentations() {
    // Cleared so the whiteboard cannot call into a destroyed object through the hook.
    m_tdm.hooks().uploadPresentation = {};
}

bool TPresentations::mayUseBoards() const {
    return m_tdm.ownPermissions().mayWriteBoards && !m_tdm.playback();
}

void TPresentations::RequestPresentationList(const QString& tag) {
    const QString trimmed = tag.trimmed();
    // Surrounding spaces and the show-all entry in any case become an empty filter. The filter is
    // kept so that a reload after a delete asks for the same tag.
    m_requestedTag = trimmed.compare(kShowAllFiles, Qt::CaseInsensitive) == 0 ? QString() : trimmed;
    wire::PresentationListRequest request{m_requestedTag.toStdString()};
    wire::ByteWriter w;
    request.write(w);
    m_tdm.send(code(Msg::msgPresentationList), {w.buffer()});
}

void TPresentations::onList(const protocol::Message& m) {
    auto r = m.payload();
    m_list = wire::readPresentationList(r);
    emit listChanged();
}

bool TPresentations::OpenPresentation(const wire::ResourceRecord& presentation) {
    if (!mayUseBoards()) {
        m_tdm.prompt().messageBox(
            QStringLiteral(
                QT_TRANSLATE_NOOP("Messages", "You don't have permission to load this resource on a shared board.")),
            protocol::BoxKind::Warning, protocol::OK);
        return false;
    }
    // A negative page count is clamped to 0; the presentation always opens at page 1.
    m_open = TOpenPresentation{presentation, std::max(presentation.pages(), 0), 1};
    emit openChanged();
    LaunchPage(1);
    return true;
}

// With a page count of 0 there is no next page, although LaunchPage still accepts page 1.
bool TPresentations::canGoNext() const {
    return m_open && m_open->currentPage < m_open->pageCount && mayUseBoards();
}

bool TPresentations::canGoBack() const {
    return m_open && m_open->currentPage > 1 && mayUseBoards();
}

void TPresentations::NextSlide() {
    if (!canGoNext())
        return;
    LaunchPage(std::min(m_open->currentPage + 1, m_open->pageCount));
}

void TPresentations::PrevSlide() {
    if (!canGoBack())
        return;
    LaunchPage(std::max(m_open->currentPage - 1, 1));
}

// The current page and its signal change before the page is shown, so when the connection is down
// or in playback the page number moves but no request is sent. A showSlideBoard hook that returns
// true handles the page itself, and no request is sent then either.
void TPresentations::LaunchPage(int page) {
    if (!m_open || page < 1 || page > std::max(m_open->pageCount, 1))
        return;
    emit closeWindowRequested();
    m_open->currentPage = page;
    emit openChanged();
    const auto& record = m_open->record;
    auto& hooks = m_tdm.hooks();
    if (hooks.showSlideBoard && hooks.showSlideBoard(record.id(), page))
        return;
    if (!m_tdm.connected() || m_tdm.playback())
        return;
    if (hooks.clearAcknowledgements)
        hooks.clearAcknowledgements();
    // Paired with onSlide, which hides the progress box only while this flag is set.
    m_waitingForSlide = true;
    m_tdm.prompt().showProgress(QCoreApplication::translate("Messages", "Please wait..."));
    wire::SlideRequest request;
    request.presentationId = record.id();
    request.page = page;
    request.pagePath = slidePath(record, page).toStdString();
    request.caption = slideCaption(record, page).toStdString();
    wire::ByteWriter w;
    request.write(w);
    m_tdm.send(code(Msg::msgSlide), {w.buffer()});
}

void TPresentations::onSlide(const protocol::Message& m) {
    if (m_waitingForSlide) {
        m_waitingForSlide = false;
        m_tdm.prompt().hideProgress();
    }
    // A refusal adds the red chat line even when no request of this session was waiting.
    if (m.header.status != 0 && m_tdm.hooks().addSystemChatLine)
        m_tdm.hooks().addSystemChatLine(QCoreApplication::translate("Messages", "Server"),
                                        QCoreApplication::translate("Messages", kSlideRefused), protocol::kColourRed);
}

bool TPresentations::DeletePresentation(const wire::ResourceRecord& presentation) {
    // The role check comes first; DeleteResource then asks the user once more before sending.
    if (m_tdm.ownUser().accountRole() < wire::kModeratorRole) {
        m_tdm.prompt().messageBox(
            QStringLiteral(QT_TRANSLATE_NOOP("Messages", "You don't have permission to delete public resources")),
            protocol::BoxKind::Warning, protocol::OK);
        return false;
    }
    return m_documents.DeleteResource(presentation, TLibraryKind::Presentations);
}

void TPresentations::onDeleted(const protocol::Message& m) {
    // Reloads with the tag of the last request, keeping the current filter.
    if (m_documents.DeleteAnswered(m.header.status))
        RequestPresentationList(m_requestedTag);
}

QString TPresentations::presentationTitle() const {
    return m_open ? u' ' + text(m_open->record.name()) : QString();
}

} // namespace documents
