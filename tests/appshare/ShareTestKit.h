#pragma once
// A client core with screen sharing for the end-to-end tests: a session client with the participant and sharing
// subsystems, its own screen (a picture or the X display) and injector, and what the session reported.

#include "appshare/AppShareSession.h"
#include "appshare/FrameBitmap.h"
#include "platform/screen/InputInjector.h"
#include "platform/screen/ScreenGrabber.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"

#include <map>

namespace sharetest {

class ShareClient {
public:
    ShareClient(const QString& link, std::shared_ptr<platform::ScreenGrabber> grabber,
                std::shared_ptr<platform::InputInjector> injector);

    protocol::TDM& tdm() { return m_client.tdm(); }
    appshare::TAppShareSession& share() { return *m_share; }
    testing_support::SessionClient& client() { return m_client; }
    std::int32_t id() { return tdm().ownUserId(); }
    /// The last mark each participant got, and every frame number applied, in order.
    const std::map<std::int32_t, int>& marks() const { return m_marks; }
    const std::vector<int>& applied() const { return m_applied; }
    int viewerStops() const { return m_viewerStops; }

    /// Starts a share of the whole screen at a quality level (0..3).
    void shareDesktop(int quality, bool showCursor = false);

private:
    testing_support::SessionClient m_client;
    appshare::TAppShareSession* m_share = nullptr;
    std::map<std::int32_t, int> m_marks;
    std::vector<int> m_applied;
    int m_viewerStops = 0;
};

/// A desktop-like test picture: bands of colour, greys and a few shapes, different for each seed.
QImage testScreen(QSize size, int seed);
/// Largest difference of one colour channel between a picture of the share and the screen it shows.
int largestDifference(const appshare::TFrameBitmap& picture, const QImage& screen);
bool samePixels(const appshare::TFrameBitmap& a, const appshare::TFrameBitmap& b);

} // namespace sharetest
