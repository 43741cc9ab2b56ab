/*
 * Connects the session to the room's document library: file lists, uploads, downloads, deletes and
 * pushes go through the TDM dispatcher and the transfer threads, and replies come back to the
 * handlers registered in the constructor. A push is answered in steps: onPush looks up the pusher,
 * answerPush asks on a later turn of the event loop, DownloadResource fetches, afterDownload opens
 * the file and posts DocumentDownloaded, and the bridge turns that post into the acknowledgement.
 * The acceptPush and openFile members can be replaced from outside; their defaults ask the user
 * and hand the file to openDocument.
 */
#include "documents/Documents.h"

#include "documents/ResourceTypes.h"
#include "protocol/MessageCatalogue.h"
#include "wire/SessionRecords.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

namespace documents {

namespace {

using protocol::code;
using protocol::Msg;
using protocol::WM;

} // namespace

// Each call reads the connection's current host, port, proxy and own user, so every transfer uses
// the values in force when it starts.
TTransferEndpoint sessionEndpoint(protocol::TDM& tdm) {
    TTransferEndpoint e;
    e.host = tdm.vcrClient().host();
    e.port = tdm.vcrClient().port();
    e.proxy = tdm.proxySettings();
    e.ownUser = tdm.ownUser();
    return e;
}

TDocuments::TDocuments(protocol::TDM& tdm) : m_tdm(tdm) {
    // Only the Yes button accepts; closing the box in any other way counts as a refusal.
    acceptPush = [this](const QString& pusher, const QString& fileName) {
        const QString question =
            QCoreApplication::translate("Messages", "%1 requests you to open the following file:\r\n%2\r\n"
                                                    "Do you want to download and open this document?")
                .arg(pusher, fileName);
        return m_tdm.prompt().messageBox(question, protocol::BoxKind::Confirmation, protocol::Yes | protocol::No) ==
               protocol::Yes;
    };
    openFile = [](const QString& path) { return openDocument(path); };
    registerHandlers();
    // afterDownload posts the requester id as w; the acknowledgement is sent only when that post
    // comes back through the bridge.
    connect(&m_tdm.bridge(), &protocol::EventBridge::windowMessage, this, [this](WM m, qintptr w, qintptr) {
        if (m == WM::DocumentDownloaded)
            SendAcknowledge(static_cast<std::int32_t>(w));
    });
}

TDocuments::~TDocuments() = default;

void TDocuments::registerHandlers() {
    auto& d = m_tdm.dispatcher();
    d.registerHandler(code(Msg::msgDocumentList), [this](const protocol::Message& m) { onFileList(m); });
    d.registerHandler(code(Msg::msgPush30), [this](const protocol::Message& m) { onPush(m); });
    d.registerHandler(code(Msg::msgDelete38), [this](const protocol::Message& m) { onFileDeleted(m); });
}

bool TDocuments::hasLibraryRights() const {
    return m_tdm.ownUser().hasLibraryRights();
}

bool TDocuments::mayLaunch() const {
    return m_tdm.ownUser().accountRole() >= wire::kModeratorRole;
}

void TDocuments::RequestFileList() {
    m_tdm.send(code(Msg::msgDocumentList));
}

// Replaces the whole list rather than merging, so items the server no longer lists disappear.
void TDocuments::onFileList(const protocol::Message& m) {
    auto r = m.payload();
    m_files = wire::readDocumentList(r);
    emit fileListChanged();
}

// Both checks run before any transfer starts, so a refused file never reaches the transfer threads
// and the caller gets the reason as text.
QString TDocuments::UploadLibraryFile(const QString& path, const QString& comment) {
    const QFileInfo info(path);
    if (!info.isFile())
        return QCoreApplication::translate("Messages", "The file does not exist:\r\n%1").arg(path);
    if (info.size() > wire::kMaxTransferFileBytes)
        return QCoreApplication::translate("Messages", "The file is too large to be shared (2 GB at most):\r\n%1")
            .arg(path);
    TUploadRequest request;
    request.path = path;
    request.comment = comment;
    request.roomId = m_tdm.ownUser().room();
    // The list reloads only when the server answers with the upload-done code; a failed or
    // otherwise answered upload changes nothing and tells nobody.
    m_transfers.upload(sessionEndpoint(m_tdm), request, [this](const TTransferResult& result) {
        if (result.ok() && result.replyCommand == wire::kUploadDoneCode)
            RequestFileList();
    });
    return {};
}

// A failed download ends silently: no downloaded signal, no opening and no acknowledgement.
void TDocuments::DownloadResource(const QString& name, const QString& target, const QString& comment,
                                  std::int32_t requesterId, bool notify, bool openAfter) {
    m_transfers.download(sessionEndpoint(m_tdm), {name, target, comment},
                         [this, target, requesterId, notify, openAfter](const TTransferResult& result) {
                             if (result.ok())
                                 afterDownload(target, requesterId, notify, openAfter);
                         });
}

// Opens first, then signals, then acknowledges. When openFile refuses, the warning is shown and
// downloaded still fires, but the requester gets no acknowledgement. A requester equal to the own
// id is never notified.
void TDocuments::afterDownload(const QString& path, std::int32_t requesterId, bool notify, bool openAfter) {
    if (openAfter) {
        const QString refusal = openFile ? openFile(path) : QString();
        if (!refusal.isEmpty()) {
            // Not opened: nothing to acknowledge.
            m_tdm.prompt().messageBox(refusal, protocol::BoxKind::Warning, protocol::OK);
            emit downloaded(path);
            return;
        }
    }
    emit downloaded(path);
    if (notify && requesterId != m_tdm.ownUserId())
        m_tdm.post(WM::DocumentDownloaded, requesterId);
}

// False covers both the dropped connection and a declined question; the caller cannot tell them
// apart.
bool TDocuments::DeleteResource(const wire::ResourceRecord& item, TLibraryKind library) {
    if (!m_tdm.connected())
        return false;
    if (m_tdm.prompt().messageBox(QStringLiteral(QT_TRANSLATE_NOOP(
                                      "Messages", "Are you sure you want to delete this file?\r\nThis action cannot be "
                                                  "undone.\r\nPlease  confirm.")),
                                  protocol::BoxKind::Confirmation, protocol::Yes | protocol::No) != protocol::Yes)
        return false;
    // The library's enum value is the command code, and the payload is the record's short form.
    m_tdm.send(std::uint16_t(library), {item.shortBytes()});
    return true;
}

// Status 0 means the server removed the item; any other status only shows the warning.
bool TDocuments::DeleteAnswered(std::uint16_t status) {
    if (status == 0)
        return true;
    m_tdm.prompt().messageBox(QStringLiteral(QT_TRANSLATE_NOOP(
                                  "Messages", "Unable to delete resource. It may be currently in use or does not exist "
                                              "any more on the server.")),
                              protocol::BoxKind::Warning, protocol::OK);
    return false;
}

void TDocuments::onFileDeleted(const protocol::Message& m) {
    if (DeleteAnswered(m.header.status))
        RequestFileList();
}

void TDocuments::PushResource(const wire::ResourceRecord& item, TPushKind kind) {
    if (!m_tdm.connected())
        return;
    // Earlier acknowledgement marks are cleared before the new push goes out.
    if (m_tdm.hooks().clearAcknowledgements)
        m_tdm.hooks().clearAcknowledgements();
    m_tdm.send(std::uint16_t(kind), {item.shortBytes()});
}

void TDocuments::SendAcknowledge(std::int32_t pusherId) {
    if (m_tdm.connected() && pusherId != 0)
        m_tdm.sendI32(code(Msg::msgAcknowledge), pusherId);
}

// For example, with m_lastTick 1000 and the clock still at 1000 the name uses 1001; with the clock
// at 1500 it uses 1500. The tick therefore only rises within one instance.
QString TDocuments::temporaryTarget(const QString& ext) {
    // A tick count names the file; two pushes within the same millisecond must not share it.
    m_lastTick = std::max(m_lastTick + 1, QDateTime::currentMSecsSinceEpoch());
    return m_tdm.folders().temp + QString::number(m_lastTick) + safeExtension(ext);
}

// Requester 0 with notify false means the own copy acknowledges nobody. The push is sent at once
// and does not wait for this download to finish.
void TDocuments::LaunchFile(const wire::ResourceRecord& item) {
    DownloadResource(text(item.name()), temporaryTarget(text(item.ext())), QString(), 0, false, true);
    PushResource(item, TPushKind::File);
}

// A push whose sender the participant hook cannot name, or that arrives while the hook is unset,
// is dropped without asking.
void TDocuments::onPush(const protocol::Message& m) {
    auto r = m.payload();
    wire::ResourceRecord item;
    item.readShort(r);
    const std::int32_t pusherId = m.header.userId;
    const auto pusher = m_tdm.hooks().participant ? m_tdm.hooks().participant(pusherId) : std::nullopt;
    if (!pusher)
        return;
    // The question waits for the user; the reader must not wait with it.
    QTimer::singleShot(0, this,
                       [this, item, pusherId, name = pusher->displayName] { answerPush(item, pusherId, name); });
}

// With no acceptPush or a refusal nothing happens. Otherwise the file downloads with notify set
// and the pusher as requester, so the pusher is acknowledged once it opens.
void TDocuments::answerPush(const wire::ResourceRecord& item, std::int32_t pusherId, const QString& pusherName) {
    const QString name = text(item.name());
    if (!acceptPush || !acceptPush(pusherName, name))
        return;
    DownloadResource(name, temporaryTarget(text(item.ext())), text(item.comment()), pusherId, true, true);
}

} // namespace documents
