/*
 * Builds the single demo server that most tests share, once, on first use. The demo folder's
 * database first gets the access-case rooms, the fresh rooms and the private-room roles, then fast
 * password hashes, and only then is the real binary started on it, so the server opens a database
 * that is already complete. Fresh rooms are handed out one at a time from a counter, and login
 * helpers return a client already signed in as a demo account.
 */
#include "DemoServer.h"

#include "server/store/Store.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace roomdtest {

namespace {

void addExtraRooms(TDemoServer& s) {
    // The store writes straight into the folder's database, which is why shared() calls this
    // before the process exists.
    roomd::TStore store(s.folder.dir() / "rooms.sqlite");
    auto add = [&](std::int32_t number, const std::string& name, bool isPrivate, roomd::TRoomAccess access,
                   bool sharing = false, bool webcams = false) {
        roomd::TRoomInfo r;
        r.number = number;
        r.name = name;
        r.isPrivate = isPrivate;
        r.access = access;
        r.permissionFlag1099 = sharing ? 1 : 0;
        // Only the fresh rooms, numbered 3000 and up, allow breakout rooms; the extra rooms
        // 2001–2006 fall below that.
        r.breakoutAllowed = number >= kFirstFreshRoom;
        r.permissionFlag1354 = webcams ? 1 : 0;
        store.addRoom(r);
    };
    add(kPrivateRoom, "Private Room", true, roomd::TRoomAccess::Open);
    add(kDisabledRoom, "Disabled Room", false, roomd::TRoomAccess::Disabled);
    add(kExpiredRoom, "Expired Room", false, roomd::TRoomAccess::Expired);
    add(kUnavailableRoom, "Unavailable Room", false, roomd::TRoomAccess::Unavailable);
    add(kNoSharingRoom, "No Sharing Room", false, roomd::TRoomAccess::Open);
    add(kNoWebcamRoom, "Room Without Webcams", false, roomd::TRoomAccess::Open);
    // Like the demo room, the fresh rooms let moderators share their screens and broadcast their webcams.
    for (std::int32_t i = 0; i < kFreshRooms; ++i)
        add(kFirstFreshRoom + i, "Test Room " + std::to_string(i), false, roomd::TRoomAccess::Open, true, true);
    // In the private room participant2 gets role 0 and the moderator 1000, the same value the
    // moderator has as its account role at login; participant1 gets no role there.
    store.setRoomRole(store.findAccount(s.folder.account(kParticipant2).userName)->id, kPrivateRoom, 0);
    store.setRoomRole(store.findAccount(s.folder.account(kModerator).userName)->id, kPrivateRoom, 1000);
}

} // namespace

std::uint16_t loginAs(TRawClient& client, const TDemoFolder& folder, std::size_t account) {
    const auto& a = folder.account(account);
    return client.login(a.userName, a.password).status;
}

TDemoServer& TDemoServer::shared() {
    // Destroyed at exit, which stops the process and removes the folder.
    static const auto instance = [] {
        auto s = std::make_unique<TDemoServer>();
        addExtraRooms(*s);
        useFastPasswordHashes(s->folder);
        s->process = std::make_unique<TRoomdProcess>(s->folder.dir());
        return s;
    }();
    return *instance;
}

std::unique_ptr<TRawClient> TDemoServer::login(std::size_t account) const {
    auto client = std::make_unique<TRawClient>(port());
    // EXPECT rather than ASSERT, so the client is still returned after a refused login and the
    // failure names the account.
    EXPECT_EQ(loginAs(*client, folder, account), 0) << "login of " << folder.account(account).userName;
    return client;
}

std::int32_t TDemoServer::freshRoom() {
    // One counter for the whole test binary: it yields 3000 to 3099 in order and throws when it
    // reaches 3100.
    static std::int32_t next = kFirstFreshRoom;
    if (next == kFirstFreshRoom + kFreshRooms)
        throw std::runtime_error("out of fresh rooms; raise kFreshRooms");
    return next++;
}

} // namespace roomdtest
