#include "appshare/ShareViewer.h"

#include "appshare/ScreenCapture.h"

#include <cstdint>

namespace appshare {

TShareViewer::TShareViewer(const wire::ShareInfo& info) : m_format(info.pixelFormat()) {
    m_picture.reset(m_format, info.frameWidth(), info.frameHeight());
    m_picture.fill(kAreaBackground);
}

TShareViewer::TResult TShareViewer::apply(const wire::FrameHeader& header, std::span<const std::uint8_t> body) {
    const int number = header.frameNumber();
    if (header.keyFrame())
        m_lastKeyFrame = number;
    // In 64 bits: a peer's frame number may be the largest an int holds.
    const bool follows = m_lastApplied >= 0 && number == std::int64_t{m_lastApplied} + 1;
    if (!header.keyFrame() && !follows)
        return TResult::OutOfOrder;
    try {
        m_decoder.decode(m_format, m_picture, body, header.differenceFrame());
    } catch (const TFrameError&) {
        // Part of the frame may be applied: the picture is no longer one the next difference frame fits.
        m_lastApplied = -1;
        return TResult::Failed;
    }
    m_lastApplied = number;
    return TResult::Applied;
}

} // namespace appshare
