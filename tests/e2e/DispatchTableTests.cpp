// The program's subsystems together give every code they own exactly one handler.

#include "appshare/AppShareSession.h"
#include "audio/AudioSession.h"
#include "chat/ChatSession.h"
#include "polls/BreakoutRooms.h"
#include "polls/PollSession.h"
#include "protocol/MessageCatalogue.h"
#include "session/Participants.h"
#include "session/RoomView.h"
#include "support/SessionClient.h"
#include "video/VideoSession.h"
#include "whiteboard/WhiteBoards.h"

#include <gtest/gtest.h>

#include <set>

using protocol::Owner;

// Every subsystem is added to one client; then each catalogued code marked handled and owned by
// one of them must have a registered handler.
TEST(DispatchTable, EveryHandledCodeOfTheBuiltSubsystemsHasItsHandler) {
    testing_support::SessionClient client{QString()};
    auto& tdm = client.tdm();
    tdm.addSubsystem<session::TParticipants>(tdm);
    tdm.addSubsystem<session::TRoomView>(tdm);
    tdm.addSubsystem<chat::TChatSession>(tdm);
    tdm.addSubsystem<audio::TAudioSession>(tdm);
    tdm.addSubsystem<whiteboard::TXAuloraWhiteBoards>(tdm);
    tdm.addSubsystem<polls::TPollSession>(tdm);
    tdm.addSubsystem<polls::TBreakoutRooms>(tdm);
    // The two extra constructor arguments are null here; only registration of handlers is checked.
    tdm.addSubsystem<appshare::TAppShareSession>(tdm, nullptr, nullptr);
    tdm.addSubsystem<video::TVideoSession>(tdm);

    const std::set<Owner> built = {Owner::Protocol,   Owner::Session, Owner::Chat,     Owner::Audio,
                                   Owner::Whiteboard, Owner::Polls,   Owner::AppShare, Owner::Video};
    int checked = 0;
    for (const auto& m : protocol::messageCatalogue()) {
        // Codes not marked handled, or owned by subsystems not built here, are skipped and do not
        // count toward the check below.
        if (!m.handled() || !built.count(m.owner))
            continue;
        EXPECT_TRUE(tdm.dispatcher().hasHandler(m.code)) << protocol::messageDebugName(m.code);
        ++checked;
    }
    EXPECT_GE(checked, 40); // the loop really looked at the codes
}
