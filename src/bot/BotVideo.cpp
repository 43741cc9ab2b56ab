// The bot's video part: its own camera broadcast to the room, and other participants' cameras watched, with a
// line a second on how each stream arrives.

#include "bot/BotParts.h"

#include "protocol/TDM.h"
#include "video/PatternQuality.h"
#include "video/VideoSession.h"

#include <QTimer>

#include <map>

namespace bot {
namespace {

// The counters are reset at each report, so the frames counted in one interval are the frames per
// second.
constexpr int kReportIntervalMs = 1000;

// One watched camera and what arrived in the last second.
struct TWatch {
    // Each TWatch lives behind a unique_ptr, so the raw pointer its lambdas capture stays valid
    // while other entries are added to or erased from the map.
    std::unique_ptr<video::TVideoViewer> viewer;
    QTimer report;
    // frames counts every frame shown. matched counts only the frames that match the test pattern,
    // and psnrSum adds up their PSNR, so the mean PSNR is divided by matched, not by frames.
    int frames = 0;
    double psnrSum = 0;
    int matched = 0;
};

class TBotVideo : public TBotPart {
public:
    TBotVideo(protocol::TDM& tdm, QTextStream& log)
        : m_session(tdm.addSubsystem<video::TVideoSession>(tdm)), m_log(log) {}

    bool run(const BotAction& action) override {
        switch (action.kind) {
        case BotActionKind::Webcam:
            // Any nonzero number turns the camera on, and 0 turns it off.
            action.number ? webcamOn() : webcamOff();
            return true;
        case BotActionKind::Watch:
            watch(action.number);
            return true;
        default:
            return false;
        }
    }

private:
    void webcamOn() {
        // A second "webcam on" is refused while a broadcast exists.
        if (m_broadcast) {
            m_log << "webcam: already on" << Qt::endl;
            return;
        }
        // Both connections use the broadcast as context, so they end when webcamOff resets it.
        m_broadcast = m_session.createBroadcast();
        QObject::connect(m_broadcast.get(), &video::TVideoEndpoint::videoMessage, m_broadcast.get(),
                         [this](int kind, const QString& text) {
                             if (kind == int(video::TVideoMessageKind::Alert))
                                 m_log << "webcam: " << text.simplified() << Qt::endl;
                         });
        QObject::connect(m_broadcast.get(), &video::TVideoBroadcast::runningChanged, m_broadcast.get(),
                         [this](bool running) {
                             // Only the switch to running is logged, with the camera name and the
                             // frame size.
                             if (running)
                                 m_log << "webcam on: " << QString::fromStdString(m_broadcast->cameraName()) << ", "
                                       << m_broadcast->settings().frameWidth << "x"
                                       << m_broadcast->settings().frameHeight << Qt::endl;
                         });
        m_broadcast->StartBroadcast();
    }

    void webcamOff() {
        if (!m_broadcast)
            return;
        // The broadcast is closed first, then its queued frame count is logged, and only after
        // that is it destroyed. "webcam off" without a broadcast does nothing.
        m_broadcast->close();
        m_log << "webcam off: " << m_broadcast->framesQueued() << " frames sent" << Qt::endl;
        m_broadcast.reset();
    }

    void watch(std::int32_t user) {
        // Only one watch runs per user id.
        if (m_watches.count(user)) {
            m_log << "watch " << user << ": already watching" << Qt::endl;
            return;
        }
        // The map entry exists before the viewer is created and its signals connected.
        auto& w = m_watches[user];
        w = std::make_unique<TWatch>();
        TWatch* watch = w.get();
        watch->viewer = m_session.createViewer(user);
        video::TVideoViewer* viewer = watch->viewer.get();
        QObject::connect(viewer, &video::TVideoViewer::frameShown, viewer, [watch](std::int32_t) {
            ++watch->frames;
            // Every frame shown is checked against the test pattern, but only matching frames add
            // to the PSNR.
            if (const auto match = video::matchTestPattern(watch->viewer->picture())) {
                watch->psnrSum += match->psnr;
                ++watch->matched;
            }
        });
        QObject::connect(viewer, &video::TVideoEndpoint::videoMessage, viewer,
                         [this, user](int kind, const QString& text) {
                             // Alerts and the "Video stopped!" message are logged, and other
                             // messages are dropped.
                             if (kind == int(video::TVideoMessageKind::Alert) || text == u"Video stopped!")
                                 m_log << "watch " << user << ": " << text.simplified() << Qt::endl;
                         });
        QObject::connect(viewer, &video::TVideoEndpoint::streamSizeChanged, viewer, [this, user](QSize size) {
            m_log << "watch " << user << ": " << size.width() << "x" << size.height() << Qt::endl;
        });
        // The stream ended or never came: the watch ends (after the message above).
        QObject::connect(viewer, &video::TVideoEndpoint::closeRequested, viewer,
                         [this, user] { QTimer::singleShot(0, &m_session, [this, user] { m_watches.erase(user); }); });
        watch->report.setInterval(kReportIntervalMs);
        // The viewer is the context, so reports stop once the viewer is gone.
        QObject::connect(&watch->report, &QTimer::timeout, viewer, [this, user, watch] { report(user, *watch); });
        watch->report.start();
        viewer->StartViewing();
    }

    void report(std::int32_t user, TWatch& w) {
        // A second with no frames logs nothing. For example, 25 frames with 20 matches and a PSNR
        // sum of 700 logs "25 frames/s, PSNR 35.0 dB".
        if (w.frames == 0)
            return;
        m_log << "watch " << user << ": " << w.frames << " frames/s";
        if (w.matched > 0)
            m_log << ", PSNR " << QString::number(w.psnrSum / w.matched, 'f', 1) << " dB";
        m_log << Qt::endl;
        w.frames = 0;
        w.matched = 0;
        w.psnrSum = 0;
    }

    video::TVideoSession& m_session;
    QTextStream& m_log;
    std::unique_ptr<video::TVideoBroadcast> m_broadcast;
    std::map<std::int32_t, std::unique_ptr<TWatch>> m_watches;
};

} // namespace

std::unique_ptr<TBotPart> makeBotVideo(protocol::TDM& tdm, QTextStream& log) {
    return std::make_unique<TBotVideo>(tdm, log);
}

} // namespace bot
