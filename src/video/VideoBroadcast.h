#pragma once
// TVideoBroadcast: the own camera sent to the room. It opens the camera, starts the compressor, connects the
// video channel as broadcaster and announces the stream, then, for every camera picture that arrives no sooner
// than one frame period after the last one handled, scales it to the frame size (the preview the window shows),
// compresses it and queues it for the writer; a frame compressed while the previous one still waits is dropped.
//
// Threads: main thread only (camera pictures arrive there one at a time).

#include "video/CameraFeed.h"
#include "video/VideoBuffer.h"
#include "video/VideoEndpoint.h"

#include <QElapsedTimer>

#include <functional>

namespace protocol {
struct Settings;
}

namespace video {

/// The settings a broadcast starts from.
struct TBroadcastSettings {
    int frameWidth = 160;
    int frameHeight = 120;
    int framesPerSecond = 10;
    int keyFrameInterval = 2;
    int dataRate = 7168; ///< bytes per second; 0 = no pacing
    std::uint32_t compressor = wire::fourcc("H264");
    std::string camera = "Default"; ///< preferred camera name
};
TBroadcastSettings broadcastSettings(const protocol::Settings& s);

/// Quality every broadcast compresses with (of 10 000).
inline constexpr int kBroadcastQuality = 1000;
/// The rate the camera is asked for; pacing to the frame rate happens here.
inline constexpr int kCameraFramesPerSecond = 30;
/// Grey of the picture before the first camera picture.
inline constexpr QRgb kEmptyPicture = 0x3E3E3E;

class TVideoBroadcast : public TVideoEndpoint {
    Q_OBJECT
public:
    /// Monotonic milliseconds; the frame pacing measures with it.
    using Clock = std::function<qint64()>;

    TVideoBroadcast(TVideoChannelConfig config, TBroadcastSettings settings,
                    std::shared_ptr<platform::CameraBackend> cameras = platform::cameraBackend(),
                    QObject* parent = nullptr);
    ~TVideoBroadcast() override;

    /// Camera, format check, compressor, connection and announcement; every step reports through
    /// videoMessage, and a failure stops there (a camera failure leaves the window open, a missing codec or a
    /// refused connection asks it to close).
    void StartBroadcast();
    /// One camera picture (RGB 24, any size). Main thread.
    void OnCaptureFrame(const QImage& captured);
    void close() override;

    /// Frames are being sent (the own broadcast runs).
    bool running() const { return m_running; }
    const TBroadcastSettings& settings() const { return m_settings; }
    const std::string& cameraName() const { return m_feed.device(); }
    /// Replaces the pacing clock (tests).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    /// Frames compressed and queued, and frames dropped because the previous one still waited.
    int framesQueued() const { return m_framesQueued; }
    int framesDropped() const { return m_framesDropped; }

signals:
    void runningChanged(bool running);

private:
    bool startCompressor();
    void onConnected(int code, std::uint16_t announceStatus);
    void setRunning(bool running);
    void compress();

    const TBroadcastSettings m_settings;
    TCameraFeed m_feed;
    TeVideoBuffer m_queue{1};
    wire::BitmapInfoHeader m_inputHeader;
    wire::BitmapInfoHeader m_outputHeader;
    QString m_infoText;
    wire::Bytes m_dib; // the picture as the compressor reads it; reused
    Clock m_clock;
    QElapsedTimer m_elapsed;
    qint64 m_lastHandledMs = 0;
    bool m_running = false;
    bool m_labelShown = false;
    int m_framesQueued = 0;
    int m_framesDropped = 0;
};

} // namespace video
