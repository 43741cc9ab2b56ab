#pragma once
// TVideoViewer: another participant's camera. It connects the video channel as a viewer, asks for the
// stream's description, starts a decoder for it and then pulls frames with a timer slightly faster than the
// stream's rate. Frames are decoded into the one picture it keeps; non-key frames are decoded only within one
// key-frame interval of the last key frame, so a viewer that joins mid-stream shows pictures at once and is
// in step again at the next key frame.
//
// Threads: main thread only.

#include "video/VideoEndpoint.h"

#include <QTimer>

namespace video {

/// The read timer's period for a stream rate: one frame period less 50 ms, as the pull must outpace the
/// stream, but never below kMinReadIntervalMs (rates of 20 and more would give nothing or less).
int readTimerInterval(int framesPerSecond);
inline constexpr int kMinReadIntervalMs = 20;

class TVideoViewer : public TVideoEndpoint {
    Q_OBJECT
public:
    /// dataRate is the own VideoBPS, handed to the decoder as the sender's codec layer expects.
    TVideoViewer(TVideoChannelConfig config, std::int32_t viewedUser, int dataRate, QObject* parent = nullptr);
    ~TVideoViewer() override;

    void StartViewing();
    void close() override;

    std::int32_t viewedUser() const { return m_viewedUser; }
    /// The description the broadcaster announced (valid once it arrived).
    const wire::VideoInfoRecord& description() const { return m_description; }
    bool reading() const { return m_tmrRead.isActive(); }
    int readInterval() const { return m_tmrRead.interval(); }
    /// Frames since the last key frame.
    int frameCount() const { return m_frameCount; }
    /// Frames drawn, and non-key frames left out while waiting for a key frame.
    int framesShown() const { return m_framesShown; }
    int framesSkipped() const { return m_framesSkipped; }

    /// The answers of the video channel (public for the tests that play a server's part).
    void onDescription(std::uint16_t status, const wire::VideoInfoRecord* info);
    void onFrame(std::uint16_t status, const wire::VideoFrameView* frame);

signals:
    /// A frame was decoded into picture(); frameSequence is the sender's sequence number.
    void frameShown(std::int32_t frameSequence);

private:
    void onConnected(int code);
    bool startDecoder(const wire::VideoInfoRecord& info);

    const std::int32_t m_viewedUser;
    const int m_dataRate;
    wire::VideoInfoRecord m_description;
    QTimer m_tmrRead;
    int m_frameCount = 0;
    int m_framesShown = 0;
    int m_framesSkipped = 0;
};

} // namespace video
