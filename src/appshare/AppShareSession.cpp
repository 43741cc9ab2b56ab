/*
 * Runs one screen share on this client from the room's messages. Each client takes the role of
 * either sharer or viewer. A StartShare echo from the room sets the state and builds a TSharer
 * (own share, not in playback) or a TShareViewer. The sharer's timer then sends a ScreenFrame on
 * each tick the writer has room for, and the viewer applies the frames that arrive. ControlGrant
 * messages set the one controller, whose RemoteInput records the sharer injects. StopShare, or the
 * hub's stopSharing hook when the connection goes away, ends everything through endSession, which
 * clears every role, mark and flag.
 */
#include "appshare/AppShareSession.h"

#include "appshare/RemoteControl.h"
#include "appshare/ShareViewer.h"
#include "appshare/Sharer.h"
#include "platform/screen/InputInjector.h"
#include "platform/screen/ScreenGrabber.h"
#include "protocol/MessageCatalogue.h"
#include "protocol/WriterThread.h"
#include "wire/Text.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>

namespace appshare {

using protocol::code;
using protocol::Msg;

namespace {

// The sharer's timer never runs faster than this, whatever a record says.
constexpr int kMinFrameIntervalMs = 50;
// startAsSharer clamps the record's interval into this range: 20 ms runs at 50 ms, and 60000 ms
// runs at 10000 ms.
constexpr int kMaxFrameIntervalMs = 10000;
// A viewer whose frame could not be decoded asks for the share again at most this often.
constexpr qint64 kKeyRequestIntervalMs = 5000;

// Serializes a fixed-size record through its own write() into a buffer reserved at TRecord::kSize,
// ready to be a message part.
template <class TRecord>
wire::Bytes bytesOf(const TRecord& record) {
    wire::ByteWriter w(TRecord::kSize);
    record.write(w);
    return w.take();
}

} // namespace

TAppShareSession::TAppShareSession(protocol::TDM& tdm, std::shared_ptr<platform::ScreenGrabber> grabber,
                                   std::shared_ptr<platform::InputInjector> injector)
    : m_tdm(tdm), m_grabber(std::move(grabber)), m_injector(std::move(injector)) {
    // Handlers are registered before any hook is set, so a message for these codes never reaches
    // an unbound session.
    registerHandlers();
    connect(&m_tmrFrame, &QTimer::timeout, this, &TAppShareSession::FrameTick);
    // The connection is going away: nothing will tell this client that the share ended.
    tdm.hooks().stopSharing = [this] {
        // When disconnected, StopSharing already ends the session itself and clears every role;
        // when connected it only sends StopShare, which leaves m_sharer set, so the check below
        // still ends the session locally.
        if (m_sharer)
            StopSharing();
        if (m_sharer || m_viewer || m_state != 0)
            endSession();
    };
}

TAppShareSession::~TAppShareSession() {
    // Unhooked here, so the hub cannot call back into a destroyed session.
    m_tdm.hooks().stopSharing = nullptr;
}

void TAppShareSession::registerHandlers() {
    auto& d = m_tdm.dispatcher();
    // Wraps a member handler into the callable the dispatcher stores; it captures this, so it is
    // valid only while the session lives.
    auto bind = [this](void (TAppShareSession::*handler)(const protocol::Message&)) {
        return [this, handler](const protocol::Message& m) { (this->*handler)(m); };
    };
    d.registerHandler(code(Msg::StartShare), bind(&TAppShareSession::onStartShare));
    d.registerHandler(code(Msg::StopShare), bind(&TAppShareSession::onStopShare));
    d.registerHandler(code(Msg::ScreenFrame), bind(&TAppShareSession::onScreenFrame));
    d.registerHandler(code(Msg::ControlGrant), bind(&TAppShareSession::onControlGrant));
    d.registerHandler(code(Msg::RemoteInput), bind(&TAppShareSession::onRemoteInput));
    d.registerHandler(code(Msg::ShareState), bind(&TAppShareSession::onShareState));
    d.registerHandler(code(Msg::msgShareJoin), bind(&TAppShareSession::onShareJoin));
}

const TFrameBitmap* TAppShareSession::picture() const {
    return m_viewer ? &m_viewer->picture() : nullptr;
}

int TAppShareSession::lastAppliedFrame() const {
    // -1 tells callers that no frame has been applied because nothing is being viewed.
    return m_viewer ? m_viewer->lastApplied() : -1;
}

int TAppShareSession::framesSent() const {
    return m_sharer ? m_sharer->framesSent() : 0;
}

QString TAppShareSession::viewTitle() const {
    QString title = QCoreApplication::translate("Messages", "%1 sharing %2")
                        .arg(QString::fromStdString(m_info.sharerName()),
                             QString::fromStdString(wire::cp1252ToUtf8(m_info.title())));
    if (m_state == wire::kSharePaused)
        title += QCoreApplication::translate("Messages", " (PAUSED)");
    return title;
}

bool TAppShareSession::mayShare() const {
    // Requiring kShareNone means no own share can be asked for while any share runs in the room,
    // including someone else's.
    return m_tdm.ownPermissions().thirdFlag && m_state == wire::kShareNone && !m_tdm.playback() && m_grabber &&
           m_tdm.connected() && m_tdm.roomEntered();
}

// ---------------------------------------------------------------------------------------------------------------
// Sending

void TAppShareSession::StartSharing(const wire::ShareInfo& info, const TShareChoice& choice) {
    if (!mayShare())
        return;
    // The choice is kept until the room echoes StartShare, which is when startAsSharer reads it; a
    // refusal leaves it stored but unused.
    m_choice = choice;
    m_tdm.send(code(Msg::StartShare), {bytesOf(info)});
}

void TAppShareSession::StopSharing() {
    if (!m_sharer)
        return;
    // The timer stops before the purge, so no tick can queue a frame behind the removal.
    m_tmrFrame.stop();
    // Frames still waiting would only delay the stop for everybody.
    if (auto* writer = m_tdm.writer())
        writer->purgeCommand(code(Msg::ScreenFrame));
    // Without a connection no StopShare will come back, so the session ends locally at once.
    if (!m_tdm.connected()) {
        endSession();
        return;
    }
    // The session ends only when the room echoes StopShare to onStopShare; until then m_sharer
    // stays set.
    m_tdm.send(code(Msg::StopShare));
}

void TAppShareSession::FrameTick() {
    if (!m_sharer)
        return;
    try {
        auto* writer = m_tdm.writer();
        // A skipped tick captures nothing, so the next difference still refers to the last frame sent.
        if (!m_tdm.connected() || !writer || writer->queuedBytes() > writer->rateLimit())
            return;
        wire::FrameHeader header;
        // When makeFrame yields nothing, nothing is sent and frameSent is not counted.
        if (!m_sharer->makeFrame(header, m_frameBody))
            return;
        // m_frameBody is reused from tick to tick and freed only in endSession.
        m_tdm.send(code(Msg::ScreenFrame), {bytesOf(header), m_frameBody});
        m_sharer->frameSent();
    } catch (const std::exception&) {
        // One failed capture or encoding costs one tick; the next tries again.
    }
}

void TAppShareSession::GiveControl(std::int32_t userId, bool give) {
    // 0 means nobody and the own id cannot be granted, so both are refused before anything is
    // sent.
    if (!m_sharer || userId == 0 || userId == m_tdm.ownUserId())
        return;
    wire::ControlGrantRecord grant;
    grant.setUserId(userId);
    grant.setState(give ? wire::ControlGrantRecord::Give : wire::ControlGrantRecord::TakeBack);
    m_tdm.send(code(Msg::ControlGrant), {bytesOf(grant)});
}

void TAppShareSession::SendInput(const wire::InputRecord& record) {
    if (m_forwarding && m_viewer)
        m_tdm.send(code(Msg::RemoteInput), {bytesOf(record)});
}

void TAppShareSession::requestKeyFrame() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The first request always goes out because the time starts at -1. With failures at 0, 2000
    // and 6000 ms, requests go out at 0 and 6000 ms.
    if (m_lastKeyRequestMs >= 0 && now - m_lastKeyRequestMs < kKeyRequestIntervalMs)
        return;
    m_lastKeyRequestMs = now;
    // In playback the time is still recorded, but nothing is sent to the room.
    if (!m_tdm.playback())
        m_tdm.send(code(Msg::ShareStateRequest));
}

// ---------------------------------------------------------------------------------------------------------------
// Receiving

void TAppShareSession::onStartShare(const protocol::Message& m) {
    // A non-zero status is a refusal, shown to the user as status text.
    if (m.header.status != 0) {
        m_tdm.post(protocol::WM::StatusText, 0, m.header.status);
        // A refusal of the own request leaves a share that runs (someone else's) as it is.
        if (!m_sharer && !m_viewer)
            setState(wire::kShareNone);
        return;
    }
    auto r = m.payload();
    wire::ShareInfo info;
    info.read(r);
    // A payload that ends after the record means running; any state byte other than paused is also
    // taken as running.
    const int state = r.atEnd() ? int(wire::kShareRunning) : r.u8();
    // An unusable record is dropped before m_info or the state change.
    if (!info.usable())
        return;
    m_info = info;
    setState(state == wire::kSharePaused ? wire::kSharePaused : wire::kShareRunning);
    // A recording replays the own user's id too, so playback always takes the viewer branch.
    if (info.sharerId() == m_tdm.ownUserId() && !m_tdm.playback())
        startAsSharer();
    else
        startAsViewer();
    emit shareMarkChanged(info.sharerId(), kSharingMark);
}

void TAppShareSession::startAsSharer() {
    // A viewer left from an earlier share is dropped first, so at most one role exists at a time.
    if (m_viewer) {
        m_viewer.reset();
        emit viewerStopped();
    }
    if (!m_grabber) {
        // Nothing to capture from: end the share this client cannot feed.
        m_tdm.send(code(Msg::StopShare));
        return;
    }
    m_sharer = std::make_unique<TSharer>(m_grabber, m_info, m_choice);
    m_tmrFrame.start(std::clamp(m_info.frameIntervalMs(), kMinFrameIntervalMs, kMaxFrameIntervalMs));
    emit sharerStarted();
}

void TAppShareSession::startAsViewer() {
    if (m_sharer) {
        m_tmrFrame.stop();
        m_sharer.reset();
        emit sharerStopped();
    }
    // A fresh viewer on every start, so a restarted share begins from an empty picture.
    m_viewer = std::make_unique<TShareViewer>(m_info);
    emit viewerStarted(viewTitle());
}

void TAppShareSession::onStopShare(const protocol::Message&) {
    endSession();
}

void TAppShareSession::endSession() {
    // Taken before the resets, so only roles that really existed emit their stop signals.
    const bool wasSharer = m_sharer != nullptr, wasViewer = m_viewer != nullptr;
    m_tmrFrame.stop();
    m_sharer.reset();
    m_viewer.reset();
    // Swapping with an empty buffer frees the frame memory instead of only clearing it.
    wire::Bytes().swap(m_frameBody);
    setState(wire::kShareNone);
    if (wasViewer)
        emit viewerStopped();
    if (wasSharer)
        emit sharerStopped();
    // The sharer's mark comes from the last record, so it clears even when no role was held.
    emit shareMarkChanged(m_info.sharerId(), kNoMark);
    if (m_controller != 0)
        emit shareMarkChanged(m_controller, kNoMark);
    // These two emit only on a change, so a session without a controller or forwarding stays
    // quiet.
    setController(0);
    setForwarding(false);
}

void TAppShareSession::onScreenFrame(const protocol::Message& m) {
    // Frames arriving while not viewing, or carrying an error status, are ignored.
    if (!m_viewer || m.header.status != 0)
        return;
    auto r = m.payload();
    wire::FrameHeader header;
    header.read(r);
    const std::int32_t bytes = header.bodyBytes();
    // A zero or negative announced size drops the frame before any bytes are taken.
    if (bytes <= 0)
        return;
    const auto body = r.bytes(std::size_t(bytes)); // a body shorter than announced drops the frame
    switch (m_viewer->apply(header, body)) {
    case TShareViewer::TResult::Applied:
        emit frameApplied(header.frameNumber());
        break;
    case TShareViewer::TResult::Failed:
        // A failed decode asks for the share again (throttled) so a key frame resets the picture.
        requestKeyFrame();
        break;
    // An out-of-order frame is skipped without asking for a key frame.
    case TShareViewer::TResult::OutOfOrder:
        break;
    }
}

void TAppShareSession::onControlGrant(const protocol::Message& m) {
    // A refused grant or take-back leaves nobody in control.
    if (m.header.status != 0) {
        m_tdm.post(protocol::WM::StatusText, 0, m.header.status);
        setController(0);
        return;
    }
    auto r = m.payload();
    wire::ControlGrantRecord grant;
    grant.read(r);
    const bool give = grant.state() == wire::ControlGrantRecord::Give;
    // The previous controller's mark is cleared before the new one is set, so at most one control
    // mark shows.
    if (m_controller != 0)
        emit shareMarkChanged(m_controller, kNoMark);
    emit shareMarkChanged(grant.userId(), give ? kControlMark : kNoMark);
    // Only the participant named forwards: a grant to someone else ends this viewer's control.
    if (m.header.userId != m_tdm.ownUserId())
        setForwarding(give && grant.userId() == m_tdm.ownUserId() && m_viewer);
    // A take-back clears the controller whatever id the record names.
    setController(give ? grant.userId() : 0);
}

void TAppShareSession::onRemoteInput(const protocol::Message& m) {
    auto r = m.payload();
    wire::InputRecord record;
    record.read(r);
    // Injected only into a share of this client's own and only from the participant it gave control to: any
    // other record would let anyone in the room drive this desktop.
    const bool fromController = m_controller != 0 && m.header.userId == m_controller;
    if (!m_sharer || m_state == wire::kShareNone || !fromController || m_tdm.playback() || !m_injector) {
        ++m_refusedInputs;
        return;
    }
    // An injector that throws drops the record, and it is counted in neither total.
    try {
        // Any kind other than Keyboard is handled as mouse input.
        if (record.kind() == wire::InputRecord::Keyboard)
            m_injector->key(record.virtualKey(), record.scanCode(), record.flags());
        else
            injectMouse(record);
        ++m_injected;
    } catch (const std::exception&) {
    }
}

void TAppShareSession::injectMouse(const wire::InputRecord& record) {
    QPoint at(record.x(), record.y());
    // Only absolute points are mapped from the shared capture rectangle onto the screen; relative
    // moves pass through unchanged.
    if (record.flags() & wire::InputRecord::kAbsolute) {
        const QRect capture(m_info.captureLeft(), m_info.captureTop(), m_info.captureWidth(), m_info.captureHeight());
        at = frameToScreenAbsolute(at, capture, m_grabber->screen());
    }
    m_injector->mouse(record.flags(), at.x(), at.y(), record.wheel());
}

void TAppShareSession::onShareState(const protocol::Message& m) {
    auto r = m.payload();
    const std::uint8_t state = r.u8();
    // Only running and paused are taken; the end of a share comes through StopShare instead.
    if (state != wire::kShareRunning && state != wire::kSharePaused)
        return;
    setState(state);
    if (m_viewer)
        emit viewerTitleChanged(viewTitle());
}

void TAppShareSession::onShareJoin(const protocol::Message& m) {
    auto r = m.payload();
    m_shareJoinValue = r.i32();
    // The second field is read only to consume it.
    r.i32();
}

void TAppShareSession::setController(std::int32_t userId) {
    // std::exchange returns the old value, so the signal fires only on a real change.
    if (std::exchange(m_controller, userId) != userId)
        emit controllerChanged(userId);
}

void TAppShareSession::setForwarding(bool on) {
    if (std::exchange(m_forwarding, on) != on)
        emit forwardingChanged(on);
}

void TAppShareSession::setState(int state) {
    if (std::exchange(m_state, state) != state)
        emit shareStateChanged(state);
}

} // namespace appshare
