#pragma once
// TShareViewer: a viewer's side of one session: the picture the frames are applied to, and the order rule.
// A key frame is applied whenever it comes; a difference frame only when it follows the frame applied last,
// since applied onto any other picture it would corrupt it. Until a key frame has been applied, nothing else is.
// Main thread.

#include "appshare/FrameCodec.h"
#include "wire/ShareRecords.h"

namespace appshare {

class TShareViewer {
public:
    enum class TResult {
        Applied,
        OutOfOrder, ///< dropped: it does not follow the last frame applied
        Failed,     ///< dropped: it could not be decoded; later difference frames wait for a key frame
    };

    /// Makes a gray picture of the session's frame size and format; no frame has been applied.
    explicit TShareViewer(const wire::ShareInfo& info);

    TResult apply(const wire::FrameHeader& header, std::span<const std::uint8_t> body);

    const TFrameBitmap& picture() const { return m_picture; }
    /// The number of the frame applied last, -1 before the first.
    int lastApplied() const { return m_lastApplied; }
    int lastKeyFrame() const { return m_lastKeyFrame; }

private:
    int m_format;
    TFrameBitmap m_picture;
    TFrameDecoder m_decoder;
    int m_lastApplied = -1;
    int m_lastKeyFrame = -1;
};

} // namespace appshare
