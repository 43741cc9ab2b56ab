// Web links and the web tour on the main connection: the room's bookmarked addresses (24 list, 25 bookmark,
// 40 delete), the page the tour leader opens (32), the page a late joiner opens (121) and the leader closing the
// shared browser (65).
//
// Listing needs membership only; bookmarking and deleting need library rights (a refused bookmark is answered
// with status 22, the upload error clients show). A push needs moderator rights: it goes to everybody but the
// leader, whose own browser is already there (echoing it would make the leader's client push it again), and the
// room remembers it for late joiners. Closing the browser needs the right to use the boards and forgets the page.

#include "server/Log.h"
#include "server/RoomServer.h"
#include "server/handlers/HandlerSupport.h"
#include "server/room/Room.h"
#include "server/session/MainChannel.h"
#include "wire/OleDate.h"
#include "wire/WebTourRecords.h"

namespace roomd {

namespace {

using wire::Msg;

constexpr std::size_t kRecordBytes = wire::ResourceRecord::kSize;

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

wire::ResourceRecord linkRecord(TRequest& r) {
    wire::ByteReader in(r.payload);
    wire::ResourceRecord record;
    record.readShort(in);
    return record;
}

void onList(TRequest& r) {
    if (member(r))
        r.client.reply(r.header.command, kStatusOk,
                       wire::writeWebLinkList(r.server.library().webLinkList(r.client.roomNumber())));
}

void onBookmark(TRequest& r) {
    TParticipant* p = member(r);
    if (!p)
        return;
    const auto record = linkRecord(r);
    TLibraryItem item;
    item.name = trimmed(record.name());
    if (!r.client.hasLibraryRights() || item.name.empty()) {
        logLine("%s bookmark refused", r.client.describe().c_str());
        refuse(r, kStatusUploadFailed);
        return;
    }
    item.room = r.client.roomNumber();
    item.kind = TItemKind::WebLink;
    item.ext = wire::kWebLinkExt;
    item.comment = trimmed(record.comment());
    // The owner is whom the server knows the sender as, never what the record claims.
    item.owner = p->record().displayName();
    item.uploaded = wire::oleNow();
    item.uploaderId = r.client.userId();
    r.server.library().store().add(item);
    r.client.reply(r.header.command, kStatusOk);
}

void onDelete(TRequest& r) {
    if (!member(r))
        return;
    if (!r.client.hasLibraryRights()) {
        refuse(r, kStatusNotAllowed);
        return;
    }
    const bool removed = r.server.library().remove(r.client.roomNumber(), linkRecord(r).id(), TItemKind::WebLink);
    r.client.reply(r.header.command, removed ? kStatusOk : kStatusNoSuchResource);
}

void onPush(TRequest& r) {
    if (!moderator(r))
        return;
    const auto record = linkRecord(r);
    roomOf(r).settings().browserPage = trimmed(record.name());
    roomOf(r).relay(r.client, r.header, record.shortBytes(), TAudience::AllButSender);
}

void onBrowserQuery(TRequest& r) {
    if (member(r))
        r.client.reply(r.header.command, kStatusOk, wire::writeBrowserPage(roomOf(r).settings().browserPage));
}

void onTourClosed(TRequest& r) {
    if (!boardWriter(r))
        return;
    roomOf(r).settings().browserPage.clear();
    roomOf(r).relay(r.client, r.header, {}, TAudience::AllButSender);
}

} // namespace

void addWebTourHandlers(TDispatcher& d) {
    d.add(Msg::msgWebLinkList, onList, {0, TTraffic::Query});
    d.add(Msg::msgWebLinkAdd, onBookmark, {kRecordBytes, TTraffic::Control});
    d.add(Msg::msgDelete40, onDelete, {kRecordBytes, TTraffic::Control});
    d.add(Msg::msgPush32, onPush, {kRecordBytes, TTraffic::Control});
    d.add(Msg::msgBrowserQuery, onBrowserQuery, {0, TTraffic::Query});
    d.add(Msg::msgTourClosed, onTourClosed, {0, TTraffic::Control});
}

} // namespace roomd
