// The document library on the main connection: the file list (18), the presentation list (49), deleting items
// (38 files, 58 presentations with their pages), pushing a file to the room (30), acknowledgements (55) and
// presentation pages put on the boards (160). The files themselves travel on transfer connections.
//
// Listing needs membership of the room only; deleting and pushing need library rights (the account role or the
// library role, never a room promotion alone), refused with status 31. A push goes to everybody but the pusher,
// with the server's own record of the file; an acknowledgement to the one member it names. A page goes on a new
// board that everybody gets (156), made by the server from the stored page picture as it is; the requester is
// answered with 160 and a status.

#include "server/Log.h"
#include "server/RoomServer.h"
#include "server/documents/JpegSize.h"
#include "server/handlers/HandlerSupport.h"
#include "server/protocol/Requests.h"
#include "server/room/Room.h"
#include "server/session/MainChannel.h"
#include "wire/OleDate.h"

#include <fstream>
#include <iterator>

namespace roomd {

namespace {

using wire::Msg;

// The record that names an item: clients send the short form, some the full one.
constexpr std::size_t kItemRecordBytes = wire::ResourceRecord::kSize;

TParticipant* librarian(TRequest& r) {
    TParticipant* p = member(r);
    if (p && !r.client.hasLibraryRights()) {
        logLine("%s code %u refused: no library rights", r.client.describe().c_str(), r.header.command);
        refuse(r, kStatusNotAllowed);
        return nullptr;
    }
    return p;
}

wire::ResourceRecord itemRecord(TRequest& r) {
    wire::ByteReader in(r.payload);
    wire::ResourceRecord record;
    record.readShort(in);
    return record;
}

std::int32_t room(TRequest& r) {
    return r.client.roomNumber();
}

void onFileList(TRequest& r) {
    if (member(r))
        r.client.reply(r.header.command, kStatusOk, wire::writeDocumentList(r.server.library().fileList(room(r))));
}

void onPresentationList(TRequest& r) {
    if (!member(r))
        return;
    wire::ByteReader in(r.payload);
    const auto request = wire::PresentationListRequest::read(in);
    r.client.reply(r.header.command, kStatusOk,
                   wire::writePresentationList(r.server.library().presentationList(room(r), request.tag)));
}

void onDelete(TRequest& r, TItemKind kind) {
    if (!librarian(r))
        return;
    const bool removed = r.server.library().remove(room(r), itemRecord(r).id(), kind);
    r.client.reply(r.header.command, removed ? kStatusOk : kStatusNoSuchResource);
}

void onDeleteFile(TRequest& r) {
    onDelete(r, TItemKind::File);
}

void onDeletePresentation(TRequest& r) {
    onDelete(r, TItemKind::Presentation);
}

void onPush(TRequest& r) {
    if (!librarian(r))
        return;
    const auto item = r.server.library().store().find(room(r), itemRecord(r).id());
    if (!item || item->kind != TItemKind::File) {
        refuse(r, kStatusNoSuchResource);
        return;
    }
    const auto record = TLibrary::record(*item);
    roomOf(r).relay(r.client, r.header, record.shortBytes(), TAudience::AllButSender);
}

// The stored picture of a page, when it is one a board can take.
std::optional<wire::Bytes> pagePicture(TLibrary& library, const TLibraryItem& page, const TBoardLimits& limits) {
    if (page.size <= 0 || std::size_t(page.size) > limits.maxBoardBytes)
        return std::nullopt;
    std::ifstream in(library.fileOf(page.id), std::ios::binary);
    wire::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    if (std::int64_t(bytes.size()) != page.size)
        return std::nullopt;
    return bytes;
}

void onSlide(TRequest& r) {
    if (!boardWriter(r))
        return;
    wire::ByteReader in(r.payload);
    const auto request = wire::SlideRequest::read(in);
    TLibrary& library = r.server.library();
    const auto presentation = library.store().find(room(r), request.presentationId);
    const auto page = presentation && presentation->kind == TItemKind::Presentation
                          ? library.store().findPage(room(r), presentation->comment, request.page)
                          : std::nullopt;
    if (!page) {
        refuse(r, kStatusNoSuchResource);
        return;
    }
    TBoardSet& boards = roomOf(r).boards();
    auto picture = pagePicture(library, *page, boards.limits());
    const auto size = picture ? jpegSize(*picture) : std::nullopt;
    if (!size || size->width > kMaxBoardSide || size->height > kMaxBoardSide) {
        logLine("%s page %d of presentation %d is no picture a board can take", r.client.describe().c_str(),
                request.page, request.presentationId);
        refuse(r, kStatusOperationFailed);
        return;
    }
    wire::NewBoardRecord board;
    board.width = size->width;
    board.height = size->height;
    board.backColor = 0x00FFFFFF;
    board.markupVisible = true;
    // The title is made here from the stored presentation, not taken from the request.
    board.setTitle("  Slide " + std::to_string(request.page) + " of " + presentation->name);
    board.hasPicture = true;
    board.picture = std::move(*picture);
    const TBoard* made = boards.createSlide(std::move(board), r.client.userId(), request.presentationId, request.page);
    if (!made) {
        refuse(r, kStatusOperationFailed);
        return;
    }
    r.client.reply(r.header.command, kStatusOk);
    wire::ByteWriter out;
    made->description().write(out);
    roomOf(r).send(
        roomOf(r).frame(wire::code(Msg::NewBoard), r.client.userId(), wire::oleNow(), kStatusOk, out.buffer()),
        TAudience::Everyone, &r.client);
}

} // namespace

void addDocumentHandlers(TDispatcher& d) {
    d.add(Msg::msgDocumentList, onFileList, {0, TTraffic::Query});
    d.add(Msg::msgPresentationList, onPresentationList,
          {8 + std::size_t(wire::SlideRequest::kMaxTextBytes), TTraffic::Query});
    d.add(Msg::msgDelete38, onDeleteFile, {kItemRecordBytes, TTraffic::Control});
    d.add(Msg::msgDelete58, onDeletePresentation, {kItemRecordBytes, TTraffic::Control});
    d.add(Msg::msgPush30, onPush, {kItemRecordBytes, TTraffic::Control});
    // 55 (acknowledging a pushed file) is the same one-user relay as a poll's ping: Handlers_Polls.cpp serves it.
    d.add(Msg::msgSlide, onSlide, {12 + 8 + 2 * std::size_t(wire::SlideRequest::kMaxTextBytes), TTraffic::Board});
}

} // namespace roomd
