#pragma once
// TSharer: the sharer's side of one session: the previous, current and difference bitmaps, the encoder and the
// frame count. Each tick captures the screen as the session record says, exclusive-ors it with the previous
// capture and encodes the result; the first frame after a start is a whole key frame. Main thread.

#include "appshare/FrameCodec.h"
#include "appshare/ScreenCapture.h"
#include "appshare/ShareSettings.h"

#include <QElapsedTimer>

namespace appshare {

class TSharer {
public:
    /// Starts (or restarts) with a session record and the dialog's local choices; the next frame is frame 0.
    TSharer(std::shared_ptr<platform::ScreenGrabber> grabber, const wire::ShareInfo& info, const TShareChoice& choice);

    /// Captures and encodes the next frame into body; false when there is nothing to send (the capture's
    /// format did not match). The header then holds the frame's number, flags, size and timing value.
    bool makeFrame(wire::FrameHeader& header, wire::Bytes& body);
    /// The frame made last has been queued for sending.
    void frameSent() { ++m_framesSent; }
    int framesSent() const { return m_framesSent; }
    const wire::ShareInfo& info() const { return m_info; }
    /// The last capture (tests compare viewers with it).
    const TFrameBitmap& current() const { return m_current; }

private:
    void capture();

    wire::ShareInfo m_info;
    TShareChoice m_choice;
    TScreenCapture m_capture;
    TFrameEncoder m_encoder;
    TFrameBitmap m_previous;
    TFrameBitmap m_current;
    TFrameBitmap m_difference;
    int m_framesSent = 0;
    QElapsedTimer m_started;
};

} // namespace appshare
