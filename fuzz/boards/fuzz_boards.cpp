// The board collection's handlers over arbitrary frames, through a real hub's dispatcher: every input starts
// with two boards (one shown, with an object) and is then cut into frames of the board codes. A frame either
// applies or is dropped; no input may crash a handler.

#include "protocol/MessageCatalogue.h"
#include "support/FuzzFrames.h"
#include "support/SessionClient.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/WhiteBoardBoxes.h"
#include "wire/BoardRecords.h"

#include <QApplication>

#include <cstdint>

namespace {

using protocol::Msg;

constexpr Msg kBoardCodes[] = {Msg::BoardPointer, Msg::msgBoardList, Msg::BoardMarkup,  Msg::BoardSync,
                               Msg::ShowBoard,    Msg::NewBoard,     Msg::RemoveBoards, Msg::PaintObjectUpdate,
                               Msg::BoardState,   Msg::ReorderObject};

struct Session {
    testing_support::SessionClient client{QString()};
    whiteboard::TXAuloraWhiteBoards& boards = client.tdm().addSubsystem<whiteboard::TXAuloraWhiteBoards>(
        client.tdm(), std::make_unique<whiteboard::ui::TWhiteBoardBoxes>());

    void deliver(std::uint16_t code, std::span<const std::uint8_t> payload, std::uint16_t status = 0) {
        testing_support::deliverFrame(client.tdm(), code, 3, {payload.begin(), payload.end()}, status);
    }

    // Board 1 shown with one rectangle of user 3, board 2 behind it.
    void seed() {
        for (std::int32_t index : {1, 2}) {
            wire::BoardStateHead head;
            head.index = index;
            head.title = "Board";
            head.width = 320;
            head.height = 240;
            head.objectCount = index == 1 ? 1 : 0;
            wire::ByteWriter w;
            head.write(w);
            if (index == 1) {
                whiteboard::TPaintObject rect(nullptr, 1, 3);
                rect.SetKind(whiteboard::TPaintObjectKind::pkRectangle);
                rect.SetRect(10, 10, 60, 40);
                wire::ObjectRecord record;
                record.setUserId(3);
                record.setBoardIndex(1);
                record.setObjectId(1);
                wire::writeBoardObject(w, record, rect.toStream(true, -1));
            }
            deliver(protocol::code(Msg::BoardState), w.buffer());
        }
        wire::ByteWriter show;
        show.i32(1);
        deliver(protocol::code(Msg::ShowBoard), show.buffer());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_boards";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static Session* session = new Session;
    (void)app;
    session->seed();
    // The flags byte is the status when below 16.
    testing_support::forEachFuzzFrame({data, size}, [](std::uint8_t code, std::uint8_t flags, auto payload) {
        session->deliver(protocol::code(kBoardCodes[code % std::size(kBoardCodes)]), payload, flags < 16 ? flags : 0);
    });
    session->boards.Clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    session->client.forgetSeen();
    return 0;
}
