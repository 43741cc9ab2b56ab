// Participants' pictures come from the room server's picture address into the user pictures folder.

#include "session/PictureFetcher.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace testing_support;

// The picture file is written straight into the server's data folder under the client's own user
// id, so the fetch for that id has a file behind it while the id 1000 higher has none.
TEST(Pictures, APictureIsStoredAndAMissingOneLeavesNoFile) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    SessionClient client(server.joinLink(1));
    ASSERT_TRUE(client.enterRoom());
    const std::int32_t own = client.tdm().ownUserId();
    QFile picture(server.dataDir() + QStringLiteral("/userimages/%1.jpg").arg(own));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("\xFF\xD8 a picture");
    picture.close();

    session::TPictureFetcher fetcher(client.tdm());
    std::map<std::int32_t, bool> results;
    // Each callback stores its id's outcome in a map keyed by id, so the wait on two entries ends
    // whichever fetch reports first.
    auto done = [&](std::int32_t id, bool ok) { results[id] = ok; };
    ASSERT_TRUE(fetcher.fetchPicture(own, &client.tdm(), done));
    ASSERT_TRUE(fetcher.fetchPicture(own + 1000, &client.tdm(), done));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    EXPECT_TRUE(results[own]);
    EXPECT_FALSE(results[own + 1000]);
    // Beyond the outcome flags, the stored bytes must match what was written, and the failed fetch
    // must leave nothing at its picture path.
    QFile stored(fetcher.picturePath(own));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), "\xFF\xD8 a picture");
    EXPECT_FALSE(QFile::exists(fetcher.picturePath(own + 1000)));
}
