/*
 * Tracks which main view the room shows: answers to the switch and query codes store the view and
 * emit viewChanged, a nonzero status is posted as status text instead, and a state keeper saves
 * and restores the view for playback.
 */
#include "session/RoomView.h"

#include "protocol/MessageCatalogue.h"

#include <QPointer>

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
            // The view is the payload's first 32-bit integer.
            m_view = r.i32();
            emit viewChanged(m_view);
        });
    // Playback puts the view back with the rest of a saved state.
    QPointer<TRoomView> self(this);
    // Once the view object is gone the getter saves 0 and the setter does nothing.
    tdm.addStateKeeper({[self]() -> std::any { return self ? self->m_view : 0; },
                        [self](const std::any& saved) {
                            // The pointer form of any_cast yields null for a saved value that is
                            // not an int, which skips the restore.
                            const int* view = std::any_cast<int>(&saved);
                            if (self && view && *view != self->m_view) {
                                self->m_view = *view;
                                emit self->viewChanged(*view);
                            }
                        }});
}

void TRoomView::chooseView(int view) {
    if (m_tdm.moderator())
        m_tdm.sendI32(code(Msg::msgViewSwitch), view);
}

} // namespace session
