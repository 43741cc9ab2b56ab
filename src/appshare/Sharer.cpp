/*
 * Produces each outgoing frame of a share. capture fills the current bitmap from the session
 * record's rectangle and format, and makeFrame exclusive-ors it with the previous capture before
 * encoding. The count advances only when the caller calls frameSent after queueing, so each
 * makeFrame before the first frameSent yields another key frame 0 and restarts the timer.
 */
#include "appshare/Sharer.h"

namespace appshare {

TSharer::TSharer(std::shared_ptr<platform::ScreenGrabber> grabber, const wire::ShareInfo& info,
                 const TShareChoice& choice)
    : m_info(info), m_choice(choice), m_capture(std::move(grabber)) {}

void TSharer::capture() {
    const QRect source(m_info.captureLeft(), m_info.captureTop(), m_info.captureWidth(), m_info.captureHeight());
    const QSize frame(m_info.frameWidth(), m_info.frameHeight());
    // Only area shares pass the border choice on to the capture.
    if (m_info.shareType() == wire::ShareInfo::Area)
        m_capture.captureArea(m_current, source, frame, m_info.pixelFormat(), m_choice.translucent, m_info.showCursor(),
                              m_choice.border);
    else
        m_capture.captureDesktop(m_current, source, frame, m_info.pixelFormat(), m_choice.translucent,
                                 m_info.showCursor());
}

bool TSharer::makeFrame(wire::FrameHeader& header, wire::Bytes& body) {
    capture();
    m_difference.copyFrom(m_current);
    const bool difference = m_framesSent > 0;
    if (difference)
        m_difference.xorWith(m_previous);
    else
        m_started.start();
    // previous takes the new capture before encoding, whether or not a body results.
    m_previous.copyFrom(m_current);
    body.clear();
    m_encoder.encode(m_info.pixelFormat(), m_difference, difference, m_info.segmentsPerRow(), body);
    // Returning false leaves the header as it was and does not touch the frame count.
    if (body.empty())
        return false;
    header = {};
    header.setFrameNumber(m_framesSent);
    header.setKeyFrame(!difference);
    header.setDifferenceFrame(difference);
    header.setBodyBytes(static_cast<std::int32_t>(body.size()));
    // Milliseconds since the timer started, which happens while a frame numbered 0 is made.
    header.setTimingMs(static_cast<std::int32_t>(m_started.elapsed()));
    return true;
}

} // namespace appshare
