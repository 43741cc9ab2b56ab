/*
 * Drives one broadcast. StartBroadcast runs the setup steps in order, each one reporting through
 * show, and hands compressed frames to a writer thread through a one-frame queue. The writer's
 * connected callback decides whether the broadcast runs. Only then does OnCaptureFrame pace,
 * scale, preview, compress and queue camera pictures. close tears everything down, camera first.
 */
#include "video/VideoBroadcast.h"

#include "protocol/Settings.h"
#include "protocol/StatusTexts.h"
#include "video/VideoTexts.h"

namespace video {

using Kind = TVideoMessageKind;

// Copies the user's video settings one for one; the camera name becomes a std::string.
TBroadcastSettings broadcastSettings(const protocol::Settings& s) {
    TBroadcastSettings b;
    b.frameWidth = s.VideoFrame_Width;
    b.frameHeight = s.VideoFrame_Height;
    b.framesPerSecond = s.VideoFrameRate;
    b.keyFrameInterval = s.VideoKeyFrameRate;
    b.dataRate = s.VideoBPS;
    b.compressor = s.DefaultVideoCompressor;
    b.camera = s.DefaultVideoCamera.toStdString();
    return b;
}

TVideoBroadcast::TVideoBroadcast(TVideoChannelConfig config, TBroadcastSettings settings,
                                 std::shared_ptr<platform::CameraBackend> cameras, QObject* parent)
    : TVideoEndpoint(std::move(config), parent), m_settings(std::move(settings)), m_feed(std::move(cameras)) {
    // The default clock counts milliseconds since construction; tests replace it with setClock.
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.elapsed(); };
    connect(&m_feed, &TCameraFeed::frameArrived, this, &TVideoBroadcast::OnCaptureFrame);
    // A camera that stops during setup, before the broadcast runs, raises no alert.
    connect(&m_feed, &TCameraFeed::stopped, this, [this] {
        if (m_running)
            show(Kind::Alert, texts::kWebcamStopped);
    });
}

TVideoBroadcast::~TVideoBroadcast() {
    close();
}

void TVideoBroadcast::StartBroadcast() {
    show(Kind::Text, texts::kInitializingCamera);
    try {
        // A second start reopens the camera rather than adding another stream.
        m_feed.close();
        const int width = m_settings.frameWidth;
        const int height = m_settings.frameHeight;
        const std::string camera = platform::chooseCamera(m_feed.backend(), m_settings.camera);
        m_picture = QImage(width, height, QImage::Format_RGB888);
        // The preview shows grey at the frame size until the first picture is handled.
        m_picture.fill(QColor::fromRgb(kEmptyPicture));
        setStreamSize(QSize(width, height));
        // Pacing counts from the start, so the first picture taken after the connection is still
        // at least one frame period later.
        m_lastHandledMs = m_clock();
        // Finding no matching camera is reported the same way as a camera that did not respond.
        const auto opened = camera.empty() ? platform::CameraResult::NoDevice
                                           : m_feed.open(camera, {width, height, kCameraFramesPerSecond});
        if (opened != platform::CameraResult::Ok) {
            show(Kind::Alert, texts::kCameraDidNotRespond);
            return;
        }
        show(Kind::Text, texts::kCheckingFormat);
        // A missing codec closes the camera and emits both closeRequested and settingsRequested,
        // so another codec can be chosen.
        if (!TVideoCoDec::CanCompress(m_settings.compressor)) {
            m_feed.close();
            show(Kind::Alert, texts::missingCodecText(m_settings.compressor));
            emit closeRequested();
            emit settingsRequested();
            return;
        }
        show(Kind::Text, texts::kInitializingCompressor);
        if (!startCompressor()) {
            // Sending nothing while looking like a broadcast would mislead everybody: say why and stop.
            m_feed.close();
            show(Kind::Alert, TVideoCoDec::CodecErrorText(m_codec.lastResult()));
            return;
        }
        // The description sent with the announcement uses the output header as startCompressor
        // left it.
        const auto info = wire::VideoInfoRecord::describe(
            m_outputHeader, static_cast<std::uint16_t>(m_settings.framesPerSecond), m_settings.keyFrameInterval);
        TVideoThreadDelegate delegate;
        delegate.connected = [this](int code, std::uint16_t status) { onConnected(code, status); };
        // The writer reads m_queue, and its connected callback continues the setup in onConnected.
        m_thread = std::make_unique<TVideoThread>(m_config, wire::VideoBroadcaster, 0, &m_queue, delegate);
        m_thread->setInfo(info);
        show(Kind::Text, texts::kCommunicatingWithServer);
        m_thread->start();
    } catch (const std::exception&) {
        m_feed.close();
        show(Kind::Alert, texts::kCameraDidNotRespond);
    }
}

bool TVideoBroadcast::startCompressor() {
    // The compressor reads RGB 24 at the frame size and writes the chosen codec. FinishCodec drops
    // any stream left over from an earlier start.
    m_inputHeader = wire::BitmapInfoHeader::rgb24(m_settings.frameWidth, m_settings.frameHeight);
    m_outputHeader = m_inputHeader;
    m_outputHeader.setCompression(m_settings.compressor);
    m_codec.FinishCodec();
    // With forcing on, key frames come from the wrapper's clock every keyFrameInterval frames.
    m_codec.setForceKeyFrames(true);
    const int framesPerSecond = std::max(1, m_settings.framesPerSecond);
    // SetFramesInfo runs only when InitCompressor succeeds, and the result is then
    // BeginCompress's. A rate of 10 fps gives 100 000 µs per frame; a rate of 0 counts as 1.
    const bool started =
        m_codec.InitCompressor(m_inputHeader, m_outputHeader, m_settings.keyFrameInterval, kBroadcastQuality) &&
        (m_codec.SetFramesInfo(m_settings.dataRate, 1'000'000 / framesPerSecond, 1), m_codec.BeginCompress());
    // On success the codec's name becomes the label shown once the broadcast runs; on failure this
    // holds the error text.
    m_infoText = started ? m_codec.description() : TVideoCoDec::CodecErrorText(m_codec.lastResult());
    return started;
}

void TVideoBroadcast::onConnected(int code, std::uint16_t announceStatus) {
    // Either a failed connection or one that dropped before this callback ends the broadcast.
    if (code != 0 || !m_thread || !m_thread->connected()) {
        show(Kind::Alert, texts::kBroadcastConnectFailed);
        stopThread();
        m_feed.close();
        emit closeRequested();
        return;
    }
    show(Kind::Text, texts::kUpdatingCompressionInfo);
    if (announceStatus != 0) {
        // The room does not take this camera (no right to broadcast); frames would only be dropped there.
        show(Kind::Alert, QString::fromStdString(protocol::statusText(announceStatus)));
        stopThread();
        m_feed.close();
        emit closeRequested();
        return;
    }
    show(Kind::Text, texts::kInitializingTransmission);
    // Frames are accepted from here on, and the codec's name stays shown until the first picture.
    setRunning(true);
    show(Kind::Label, m_infoText);
    m_labelShown = true;
}

void TVideoBroadcast::setRunning(bool running) {
    // runningChanged fires only on a real change.
    if (std::exchange(m_running, running) != running)
        emit runningChanged(running);
}

void TVideoBroadcast::OnCaptureFrame(const QImage& captured) {
    if (!m_running || captured.isNull())
        return;
    const qint64 now = m_clock();
    // At 10 fps, a picture less than 100 ms after the last handled one is skipped; with a 30 fps
    // camera, about every third picture is taken.
    if (double(now - m_lastHandledMs) < 1000.0 / std::max(1, m_settings.framesPerSecond))
        return;
    const QSize size(m_settings.frameWidth, m_settings.frameHeight);
    // Pictures of another size are stretched to the frame size, ignoring aspect ratio.
    m_picture = captured.size() == size ? captured.convertToFormat(QImage::Format_RGB888)
                                        : captured.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                              .convertToFormat(QImage::Format_RGB888);
    // The first handled picture replaces the label with the picture view, once per run.
    if (std::exchange(m_labelShown, false))
        show(Kind::Picture);
    emit pictureChanged();
    compress();
    // This is updated only for handled pictures, so skipped ones do not push the next deadline
    // back.
    m_lastHandledMs = now;
}

void TVideoBroadcast::compress() {
    pictureToDib(m_picture, m_dib);
    const TCompressedFrame frame = m_codec.CompressFrame(m_dib);
    // An empty result from the compressor counts as neither queued nor dropped.
    if (frame.data.empty())
        return;
    // With capacity 1, a frame that arrives while the writer has not yet taken the previous one is
    // refused.
    if (m_queue.add({frame.keyFrame, wire::Bytes(frame.data.begin(), frame.data.end())}))
        ++m_framesQueued;
    else
        ++m_framesDropped;
}

void TVideoBroadcast::close() {
    // Closing the camera first stops new pictures. Clearing the queue last discards a frame the
    // writer never took.
    m_feed.close();
    setRunning(false);
    TVideoEndpoint::close();
    m_queue.clear();
}

} // namespace video
