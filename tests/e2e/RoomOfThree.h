#pragma once
// A real aulora-roomd and the three demo accounts (moderator, participant1, participant2) in its demo room, each
// a client core of type M, once every one of them sees all three. M is built from a join link and has a
// SessionClient `client` and the participant subsystem `participants`.

#include "session/Participants.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

template <class M>
class RoomOfThree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString();
        for (std::size_t i = 0; i < 3; ++i) {
            m_members.push_back(std::make_unique<M>(m_server.joinLink(i)));
            ASSERT_TRUE(m_members.back()->client.enterRoom()) << i;
        }
        ASSERT_TRUE(everybodySeesEverybody()) << "everybody sees everybody";
    }
    bool everybodySeesEverybody() {
        return testing_support::waitUntil([&] {
            for (auto& m : m_members)
                if (m->participants.model().participantCount() != 3)
                    return false;
            return true;
        });
    }

    testing_support::RoomServerProcess m_server;
    std::vector<std::unique_ptr<M>> m_members;
};
