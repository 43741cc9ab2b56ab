#include "session/RoomView.h"

#include "protocol/MessageCatalogue.h"

namespace session {

using protocol::code;
using protocol::Msg;

TRoomView::TRoomView(protocol::TDM& tdm) : m_tdm(tdm) {
    for (Msg m : {Msg::msgViewSwitch, Msg::msgViewQuery})
        tdm.dispatcher().registerHandler(code(m), [this](const protocol::Message& msg) {
            if (msg.header.status != 0) {
                m_tdm.post(protocol::WM::StatusText, 0, msg.header.status);
                return;
            }
            auto r = msg.payload();
            emit viewChanged(r.i32());
        });
}

void TRoomView::chooseView(int view) {
    if (m_tdm.moderator())
        m_tdm.sendI32(code(Msg::msgViewSwitch), view);
}

} // namespace session
