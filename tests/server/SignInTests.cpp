// Sign-ins at class-start scale: a storm of simultaneous logins all get in, and hashes of an older cost are
// made again at the configured one.

#include "kit/FastAccounts.h"
#include "kit/RawClient.h"
#include "kit/RoomdProcess.h"
#include "server/store/Store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace roomdtest;

namespace {

std::string storedHash(const TDemoFolder& folder, const std::string& userName) {
    roomd::TStore store(folder.dir() / "rooms.sqlite");
    return store.findAccount(userName)->passwordHash;
}

} // namespace

// More clients than may wait to sign in at once: the server holds the rest in the listen backlog instead of
// refusing them, and every one gets in.
TEST(SignIn, AStormBeyondTheUnauthenticatedCapAllGetsIn) {
    constexpr int kClients = 50;
    TDemoFolder folder;
    const auto names = addFastAccounts(folder, kClients, "storm");
    folder.setConfig("max_unauthenticated", "8");
    TRoomdProcess server(folder.dir());
    std::atomic<int> signedIn{0};
    std::vector<std::unique_ptr<TRawClient>> clients(kClients);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            try {
                clients[i] = std::make_unique<TRawClient>(server.port());
                clients[i]->setTimeoutMs(60000);
                if (clients[i]->login(names[i], kFastPassword).status == 0)
                    ++signedIn;
            } catch (const std::exception&) {
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(signedIn.load(), kClients);
    EXPECT_NE(server.log().find("accepting held"), std::string::npos);
}

TEST(SignIn, AHashOfAnOlderCostIsMadeAgainAtTheNextRightLogin) {
    TDemoFolder folder;
    useFastPasswordHashes(folder);
    // The server's cost is the default again: the demo accounts' fast hashes are now of an older cost.
    folder.setConfig("password_memory_kib", "19456");
    folder.setConfig("password_passes", "2");
    const auto& ann = folder.account(1);
    const std::string before = storedHash(folder, ann.userName);
    TRoomdProcess server(folder.dir());

    EXPECT_EQ(TRawClient(server.port()).login(ann.userName, "wrong").status, 1);
    EXPECT_EQ(storedHash(folder, ann.userName), before);
    EXPECT_EQ(TRawClient(server.port()).login(ann.userName, ann.password).status, 0);
    // Written by the store writer after the login: wait for it.
    std::string after = before;
    for (int i = 0; i < 500 && after == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        after = storedHash(folder, ann.userName);
    }
    EXPECT_NE(after.find("$m=19456,t=2,"), std::string::npos) << after;
    EXPECT_EQ(TRawClient(server.port()).login(ann.userName, ann.password).status, 0);
    EXPECT_EQ(TRawClient(server.port()).login(ann.userName, "wrong").status, 1);
}
