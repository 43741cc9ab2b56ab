/*
 * Drives one viewed camera from the main thread. StartViewing hands delegate lambdas to a
 * TVideoThread, whose answers come back here in order: onConnected asks for the description, and
 * onDescription checks the codec, starts the decoder and arms the read timer. Each timer tick then
 * asks for one frame, which onFrame decodes into m_picture. The read timer, m_codec and
 * m_frameCount are the state those steps share, and onFrame decodes nothing until a description
 * has started the decoder.
 */
#include "video/VideoViewer.h"

#include "video/VideoTexts.h"

#include <cmath>

namespace video {

using Kind = TVideoMessageKind;

namespace {

// A description that claims no frame rate is read as the usual ten frames per second.
int usableRate(int framesPerSecond) {
    return framesPerSecond > 0 ? framesPerSecond : 10;
}

} // namespace

int readTimerInterval(int framesPerSecond) {
    // For example 10 fps gives 100 - 50 = 50 ms, 15 fps gives 67 - 50 = 17 and so 20, and a rate
    // of 0 is read as 10 and gives 50.
    const int periodMs = int(std::lround(1000.0 / usableRate(framesPerSecond)));
    return std::max(periodMs - 50, kMinReadIntervalMs);
}

TVideoViewer::TVideoViewer(TVideoChannelConfig config, std::int32_t viewedUser, int dataRate, QObject* parent)
    : TVideoEndpoint(std::move(config), parent), m_viewedUser(viewedUser), m_dataRate(dataRate) {
    connect(&m_tmrRead, &QTimer::timeout, this, [this] {
        if (m_thread)
            m_thread->RequestVideoFrame();
    });
}

TVideoViewer::~TVideoViewer() {
    close();
}

void TVideoViewer::StartViewing() {
    show(Kind::Text, texts::kInitializingViewer);
    TVideoThreadDelegate delegate;
    delegate.connected = [this](int code, std::uint16_t) { onConnected(code); };
    delegate.description = [this](std::uint16_t status, const wire::VideoInfoRecord* info) {
        onDescription(status, info);
    };
    delegate.frame = [this](std::uint16_t status, const wire::VideoFrameView* frame) { onFrame(status, frame); };
    // A viewer has no frame queue, so the thread never makes a writer.
    m_thread = std::make_unique<TVideoThread>(m_config, wire::VideoViewer, m_viewedUser, nullptr, delegate);
    show(Kind::Text, texts::kCommunicatingWithVideoServer);
    m_thread->start();
}

void TVideoViewer::onConnected(int code) {
    if (code != 0 || !m_thread || !m_thread->connected()) {
        show(Kind::Alert, texts::kViewerConnectFailed);
        stopThread();
        emit closeRequested();
        return;
    }
    show(Kind::Text, texts::kGettingVideoInformation);
    m_thread->RequestVideoInfo();
}

void TVideoViewer::onDescription(std::uint16_t status, const wire::VideoInfoRecord* info) {
    if (status != 0 || !info) {
        m_tmrRead.stop();
        show(Kind::Alert, texts::kVideoNotAvailable);
        return;
    }
    m_description = *info;
    // Counting restarts with each description, so the first frames after it are decoded before any
    // key frame has arrived.
    m_frameCount = 0;
    const std::uint32_t compression = info->header().compression();
    if (!TVideoCoDec::CodecInstalled(compression)) {
        show(Kind::Alert, texts::missingCodecText(compression));
        emit closeRequested();
        emit settingsRequested();
        return;
    }
    if (!startDecoder(*info)) {
        show(Kind::Alert,
             QString::fromLatin1(texts::kVideoFailedReason) + TVideoCoDec::CodecErrorText(m_codec.lastResult()));
        return;
    }
    show(Kind::Label, texts::kUpdating);
    m_tmrRead.setInterval(readTimerInterval(info->framesPerSecond()));
    m_tmrRead.start();
    const wire::BitmapInfoHeader& h = m_codec.GetOutputFormat();
    // The output height can be negative for a bottom-up bitmap, so only its size is used.
    setStreamSize(QSize(h.width(), std::abs(h.height())));
    show(Kind::Label, texts::kReceiving);
}

bool TVideoViewer::startDecoder(const wire::VideoInfoRecord& info) {
    const wire::BitmapInfoHeader received = info.header();
    wire::BitmapInfoHeader picture = received;
    picture.setCompression(wire::BitmapInfoHeader::kUncompressed);
    picture.setStructSize(wire::BitmapInfoHeader::kSize);
    m_codec.FinishCodec();
    if (!m_codec.InitDecompressor(received, picture, info.keyFrameInterval(), 1000))
        return false;
    // 1'000'000 divided by the rate is the frame period in microseconds: 100000 at 10 fps or when
    // the description gives no rate.
    m_codec.SetFramesInfo(m_dataRate, 1'000'000 / usableRate(info.framesPerSecond()), 1);
    return m_codec.BeginDecompress();
}

void TVideoViewer::onFrame(std::uint16_t status, const wire::VideoFrameView* frame) {
    if (!m_codec.decompressing()) {
        show(Kind::Alert, texts::kCompressorFailed);
        return;
    }
    if (status == wire::kVideoBroadcastEnded) {
        m_tmrRead.stop();
        show(Kind::Text, texts::kVideoStopped);
        emit closeRequested();
        return;
    }
    if (status != 0 || !frame)
        return;
    ++m_frameCount;
    const bool key = frame->record.keyFrame();
    // With a key-frame interval of 30, a key frame resets the count to 0 and the next 29 frames
    // are decoded. From the 30th on, every non-key frame is skipped until the next key frame, and
    // an interval of 0 skips every non-key frame.
    if (m_frameCount >= m_description.keyFrameInterval() && !key) {
        ++m_framesSkipped;
        return;
    }
    if (key)
        m_frameCount = 0;
    if (!m_codec.DecompressToBitmap(frame->data, key, m_picture))
        return;
    ++m_framesShown;
    show(Kind::Picture);
    emit pictureChanged();
    emit frameShown(frame->record.sequence());
}

void TVideoViewer::close() {
    m_tmrRead.stop();
    TVideoEndpoint::close();
}

} // namespace video
