// The bot's sharing part: it shares a screen of its own (a picture file, or a drawn desktop whose clock changes
// every second), gives and takes control, clicks on a shared picture when in control, and logs what it sees: the
// frames applied as a viewer, and the input it is sent as a sharer. The bot never drives a real desktop: the input
// it receives goes to its log only.

#include "bot/BotParts.h"

#include "appshare/AppShareSession.h"
#include "appshare/RemoteControl.h"
#include "appshare/ShareSettings.h"
#include "platform/screen/InputInjector.h"
#include "platform/screen/ScreenGrabber.h"
#include "protocol/TDM.h"

#include <QDateTime>
#include <QPainter>

namespace bot {
namespace {

// Logs the input a controller sends instead of injecting it.
class TLoggedInput : public platform::InputInjector {
public:
    // The injector keeps only a reference to the log stream, so that stream has to stay alive for
    // as long as the session holds this injector.
    explicit TLoggedInput(QTextStream& log) : m_log(log) {}
    std::string name() const override { return "log"; }
    // Each mouse record becomes one log line, with the flags in hex and then x and y. The fourth
    // argument is dropped. Returning true reports the injection as done, although nothing reaches
    // a desktop.
    bool mouse(std::int32_t flags, std::int32_t x, std::int32_t y, std::int32_t) override {
        m_log << "input mouse 0x" << QString::number(flags, 16) << " " << x << " " << y << Qt::endl;
        return true;
    }
    bool key(std::uint8_t virtualKey, std::uint8_t, std::int32_t flags) override {
        // A flags value with bit 2 set logs as a release, and any other value logs as a press. For
        // example, virtual key 0x41 with flags 2 logs "input key 0x41 up". The second byte is not
        // logged.
        m_log << "input key 0x" << QString::number(virtualKey, 16) << ((flags & 2) ? " up" : " down") << Qt::endl;
        return true;
    }

private:
    QTextStream& m_log;
};

class TBotSharing : public TBotPart {
public:
    // The members are built in the order they are declared, so m_grabber is set before the session
    // is created with it. The session is registered as a TDM subsystem and gets the logging
    // injector, so a controller's input can only reach the log.
    TBotSharing(protocol::TDM& tdm, QTextStream& log)
        : m_tdm(tdm), m_log(log), m_grabber(platform::screenGrabber()),
          m_share(tdm.addSubsystem<appshare::TAppShareSession>(tdm, m_grabber, std::make_shared<TLoggedInput>(log))) {
        // The session is the context of every connection here. The size logged is read from the
        // session's info when the viewer starts.
        QObject::connect(&m_share, &appshare::TAppShareSession::viewerStarted, &m_share, [this](const QString& title) {
            const auto& info = m_share.info();
            m_log << "share started: " << title << ", " << info.frameWidth() << " x " << info.frameHeight() << Qt::endl;
        });
        QObject::connect(&m_share, &appshare::TAppShareSession::frameApplied, &m_share,
                         [this](int number) { m_log << "share frame " << number << " applied" << Qt::endl; });
        QObject::connect(&m_share, &appshare::TAppShareSession::viewerStopped, &m_share,
                         [this] { m_log << "share stopped" << Qt::endl; });
        QObject::connect(&m_share, &appshare::TAppShareSession::sharerStarted, &m_share,
                         [this] { m_log << "sharing" << Qt::endl; });
        QObject::connect(&m_share, &appshare::TAppShareSession::sharerStopped, &m_share,
                         [this] { m_log << "sharing stopped" << Qt::endl; });
        QObject::connect(&m_share, &appshare::TAppShareSession::controllerChanged, &m_share,
                         [this](std::int32_t user) { m_log << "control: " << user << Qt::endl; });
    }

    // Returns true for the four sharing verbs and false for any other action, which is not this
    // part's.
    bool run(const BotAction& action) override {
        switch (action.kind) {
        case BotActionKind::Share:
            share(action);
            return true;
        case BotActionKind::StopShare:
            // A stray stop only adds a note to the log; the session is still asked to stop, so it
            // decides what a request without a share does.
            if (!m_share.sharing())
                m_log << "stopshare: not sharing" << Qt::endl;
            m_share.StopSharing();
            return true;
        case BotActionKind::Control:
            if (!m_share.sharing())
                m_log << "control: not sharing" << Qt::endl;
            // action.number is the participant's user id. Any text other than "give" takes control
            // back.
            m_share.GiveControl(action.number, action.text == u"give");
            return true;
        case BotActionKind::Click:
            // The pixel is the first point of the action.
            click(action.points.front());
            return true;
        default:
            return false;
        }
    }

private:
    void share(const BotAction& action) {
        // Nothing is built while mayShare refuses. The logged reason is this part's own summary of
        // the condition.
        if (!m_share.mayShare()) {
            m_log << "share: not allowed (a moderator in a room that allows sharing, while no share runs)" << Qt::endl;
            return;
        }
        appshare::TShareChoice choice;
        choice.area = action.text == u"area";
        // A share without Q carries -1 and falls back to the stored AppShare_QualityLevel. Levels
        // 0..3 are used as given.
        choice.quality = action.number >= 0 ? action.number : m_tdm.settings().AppShare_QualityLevel;
        if (choice.area)
            choice.areaRect = QRect(action.points[0], QSize(action.points[1].x(), action.points[1].y()));
        const QRect screen = m_grabber->screen();
        const auto built = appshare::buildShareInfo(choice, screen, m_grabber->workArea(), m_tdm.ownUserId(),
                                                    m_tdm.ownUser().fullName());
        // buildShareInfo yields either a problem text or a ShareInfo. The problem is logged on one
        // line, with each CRLF turned into a space.
        if (const auto* problem = std::get_if<QString>(&built)) {
            m_log << "share: " << QString(*problem).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << Qt::endl;
            return;
        }
        m_share.StartSharing(std::get<wire::ShareInfo>(built), choice);
    }

    // Shown 1 : 1, a pixel of the picture is a point on the displayed frame.
    void click(const QPoint& at) {
        // Clicking needs this bot to be forwarding input, that is, to hold control of someone
        // else's share.
        if (!m_share.forwarding()) {
            m_log << "click: no control of a share" << Qt::endl;
            return;
        }
        const QSize frame(m_share.info().frameWidth(), m_share.info().frameHeight());
        // Three records go out in order: an absolute move to the pixel, then left button down,
        // then left button up. Any record that mouseRecord does not yield is skipped, and the rest
        // are still sent.
        for (const std::int32_t flags :
             {wire::InputRecord::kAbsolute | wire::InputRecord::kMouseMove, appshare::buttonFlags(Qt::LeftButton, true),
              appshare::buttonFlags(Qt::LeftButton, false)})
            if (const auto record = appshare::mouseRecord(at, frame, flags))
                m_share.SendInput(*record);
    }

    protocol::TDM& m_tdm;
    QTextStream& m_log;
    std::shared_ptr<platform::ScreenGrabber> m_grabber;
    appshare::TAppShareSession& m_share;
};

// A desktop drawn for the bot: a gradient, a window, and a clock that changes every second, so a share of it
// sends difference frames.
class TDrawnScreen : public platform::PictureScreenGrabber {
public:
    // The base starts with a blank picture. The first grab replaces it, because m_shown starts
    // empty.
    TDrawnScreen() : PictureScreenGrabber(QImage(1280, 1024, QImage::Format_RGB32)) {}

    bool grab(const QRect& rect, platform::BgrxImage& into) override {
        const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        // The picture is redrawn only when the HH:mm:ss text changes. Grabs within the same second
        // therefore return identical pixels, and only the clock differs between seconds.
        if (now != m_shown) {
            m_shown = now;
            setPicture(draw(now));
        }
        return PictureScreenGrabber::grab(rect, into);
    }

private:
    static QImage draw(const QString& time) {
        // The image has to keep the constructor's 1280 x 1024 size. The clock fills the window
        // below its 28-pixel title bar: 178 = 150 + 28 and 392 = 420 - 28.
        QImage image(1280, 1024, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, image.height());
        sky.setColorAt(0, QColor(30, 70, 120));
        sky.setColorAt(1, QColor(90, 140, 190));
        p.fillRect(image.rect(), sky);
        p.fillRect(QRect(200, 150, 640, 420), QColor(245, 245, 245));
        p.fillRect(QRect(200, 150, 640, 28), QColor(60, 60, 80));
        p.setPen(Qt::white);
        p.drawText(QRect(212, 150, 600, 28), Qt::AlignVCenter, QStringLiteral("aulora-bot"));
        QFont big = p.font();
        big.setPixelSize(72);
        p.setFont(big);
        p.setPen(QColor(20, 20, 20));
        p.drawText(QRect(200, 178, 640, 392), Qt::AlignCenter, time);
        return image;
    }

    QString m_shown;
};

} // namespace

std::unique_ptr<TBotPart> makeBotSharing(protocol::TDM& tdm, QTextStream& log) {
    return std::make_unique<TBotSharing>(tdm, log);
}

// An empty path gives the drawn desktop. A file Qt cannot read gives nullptr, which main turns
// into exit code 2. Otherwise the picture is shared at its own size.
std::shared_ptr<platform::ScreenGrabber> makeBotScreen(const QString& pictureFile) {
    if (pictureFile.isEmpty())
        return std::make_shared<TDrawnScreen>();
    const QImage picture(pictureFile);
    if (picture.isNull())
        return nullptr;
    return std::make_shared<platform::PictureScreenGrabber>(picture);
}

} // namespace bot
