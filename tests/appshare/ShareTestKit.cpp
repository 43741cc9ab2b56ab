/*
 * Builds the screen-sharing test clients and the picture helpers that check them. ShareClient adds
 * the participant and sharing subsystems to its session client's tdm, then records through signal
 * connections the last mark per user, each applied frame number and a count of viewer stops.
 * shareDesktop builds a share record for the grabber's whole screen and starts sharing with it.
 * testScreen draws a seeded desktop-like picture, and largestDifference and samePixels compare a
 * received frame with a screen or with another frame.
 */
#include "ShareTestKit.h"

#include "session/Participants.h"

#include <QPainter>

#include <cstring>

namespace sharetest {

ShareClient::ShareClient(const QString& link, std::shared_ptr<platform::ScreenGrabber> grabber,
                         std::shared_ptr<platform::InputInjector> injector)
    : m_client(link) {
    auto& tdm = m_client.tdm();
    tdm.addSubsystem<session::TParticipants>(tdm);
    m_share = &tdm.addSubsystem<appshare::TAppShareSession>(tdm, std::move(grabber), std::move(injector));
    // Each connection uses the sharing session as its context object, so it ends when that object
    // is destroyed; the lambdas write into this client's own members.
    QObject::connect(m_share, &appshare::TAppShareSession::shareMarkChanged, m_share,
                     [this](std::int32_t user, int mark) { m_marks[user] = mark; });
    QObject::connect(m_share, &appshare::TAppShareSession::frameApplied, m_share,
                     [this](int number) { m_applied.push_back(number); });
    QObject::connect(m_share, &appshare::TAppShareSession::viewerStopped, m_share, [this] { ++m_viewerStops; });
}

void ShareClient::shareDesktop(int quality, bool showCursor) {
    appshare::TShareChoice choice;
    choice.quality = quality;
    choice.showCursor = showCursor;
    const QRect screen = m_share->grabber()->screen();
    // buildShareInfo returns a variant, and std::get throws std::bad_variant_access unless it
    // holds a ShareInfo, which fails the test.
    const auto info = appshare::buildShareInfo(choice, screen, screen, id(), "Sharer");
    m_share->StartSharing(std::get<wire::ShareInfo>(info), choice);
}

// The +1 on band and grey sizes covers integer rounding gaps. The 16 greys step by 17 from 0 to
// 255. The seed shifts every hue by 20 degrees and moves the shapes: seed 3 moves the ellipse 39
// pixels right and the rectangle to x = 61.
QImage testScreen(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    for (int band = 0; band < 8; ++band)
        p.fillRect(0, band * size.height() / 8, size.width(), size.height() / 8 + 1,
                   QColor::fromHsv((band * 45 + seed * 20) % 360, 160, 230));
    for (int g = 0; g < 16; ++g)
        p.fillRect(g * size.width() / 16, size.height() / 3, size.width() / 16 + 1, 40, QColor(g * 17, g * 17, g * 17));
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(size.width() / 2 + seed * 13, size.height() / 2), 90, 60);
    p.fillRect(40 + seed * 7, 40, 300, 200, QColor(250, 250, 250));
    return image;
}

// Red comes from the bits above 16, green from bits 8 to 15 and blue from the low byte. The walk
// covers the picture's size, so the screen must be at least that large.
int largestDifference(const appshare::TFrameBitmap& picture, const QImage& screen) {
    int worst = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const appshare::TRgb a = picture.pixel(x, y);
            const QRgb b = screen.pixel(x, y);
            worst = std::max({worst, std::abs(int(a >> 16) - qRed(b)), std::abs(int((a >> 8) & 0xFF) - qGreen(b)),
                              std::abs(int(a & 0xFF) - qBlue(b))});
        }
    return worst;
}

// Only each row's pixel bytes are compared, width times bytes per pixel, so any row padding past
// them is ignored.
bool samePixels(const appshare::TFrameBitmap& a, const appshare::TFrameBitmap& b) {
    if (!a.sameShape(b))
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * a.bytesPerPixel()) != 0)
            return false;
    return true;
}

} // namespace sharetest
