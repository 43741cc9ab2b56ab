// The board collection's handlers over arbitrary frames, through a real hub's dispatcher: every input starts
// with two boards (one shown, with an object) and is then cut into frames of the board codes. A frame either
// applies or is dropped; no input may crash a handler.

#include "protocol/MessageCatalogue.h"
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
        auto h = wire::buildHeader(code, 3, 1001);
        h.length = static_cast<std::int32_t>(payload.size());
        h.status = status;
        client.tdm().dispatcher().dispatch(h, std::make_shared<const wire::Bytes>(wire::buildFrame(h, payload)));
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
    // Each frame: a code selector, a status byte, a 16-bit length and that many payload bytes (or what is left).
    std::size_t i = 0;
    while (i + 4 <= size) {
        const Msg m = kBoardCodes[data[i] % std::size(kBoardCodes)];
        const std::uint16_t status = data[i + 1] < 16 ? data[i + 1] : 0;
        const std::size_t length = std::min<std::size_t>(data[i + 2] | (data[i + 3] << 8), size - i - 4);
        session->deliver(protocol::code(m), std::span(data + i + 4, length), status);
        i += 4 + length;
    }
    session->boards.Clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return 0;
}
