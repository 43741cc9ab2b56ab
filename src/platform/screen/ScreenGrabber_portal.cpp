// The screen of a Wayland session, where X11 capture sees nothing: the desktop portal's screen cast, whose frames
// come over PipeWire. The portal asks the user which screen to share, so the grabber asks when sharing is being
// set up (prepare) and has no picture until the user has answered and the first frame has come.

#include "platform/screen/PipeWireFrames.h"
#include "platform/screen/PortalSession.h"
#include "platform/screen/ScreenGrabber.h"

namespace platform {
namespace {

class PortalScreenGrabber : public ScreenGrabber {
public:
    explicit PortalScreenGrabber(std::shared_ptr<PortalSession> session) : m_session(std::move(session)) {
        QObject::connect(m_session.get(), &PortalSession::ready, &m_context, [this] { connectFrames(); });
        if (m_session->state() == PortalSession::State::Ready)
            connectFrames();
    }

    std::string name() const override { return "portal"; }

    // The chosen screen as the portal placed it, at the size its frames really have.
    QRect screen() const override {
        if (!m_frames)
            return {};
        const QSize size = m_frames->size();
        return size.isEmpty() ? QRect() : QRect(QPoint(0, 0), size);
    }
    QRect workArea() const override { return screen(); }

    bool grab(const QRect& rect, BgrxImage& into) override {
        if (m_frames)
            return m_frames->copy(rect, into);
        into.reset(rect.width(), rect.height());
        std::fill(into.pixels.begin(), into.pixels.end(), 0);
        return false;
    }

    // The portal draws the cursor into the frames when it can; the capture then draws none.
    std::optional<CursorImage> cursor() override { return std::nullopt; }

    void prepare() override {
        const auto state = m_session->state();
        if (state == PortalSession::State::Idle || state == PortalSession::State::Failed)
            m_session->start();
    }

    QString problem() const override {
        switch (m_session->state()) {
        case PortalSession::State::Failed:
            return m_session->error();
        case PortalSession::State::Ready:
            return m_frames ? QString() : QStringLiteral("The screen's picture could not be received.");
        default:
            return QStringLiteral("Choose the screen to share in your desktop's dialog, then press Start again.");
        }
    }

private:
    void connectFrames() {
        auto frames = std::make_unique<PipeWireFrames>();
        if (frames->start(m_session->takePipeWireFd(), m_session->nodeId()))
            m_frames = std::move(frames);
    }

    std::shared_ptr<PortalSession> m_session;
    std::unique_ptr<PipeWireFrames> m_frames;
    QObject m_context; ///< ends the session's connection to this grabber with it
};

} // namespace

std::unique_ptr<ScreenGrabber> makePortalScreenGrabber(std::shared_ptr<PortalSession> session) {
    return std::make_unique<PortalScreenGrabber>(session ? std::move(session) : portalSession());
}

} // namespace platform
