/*
 * Base of the broadcaster and viewer cores: it holds their config, codec, connection thread and
 * picture, and reports messages and size changes to the window as signals.
 */
#include "video/VideoEndpoint.h"

namespace video {

TVideoEndpoint::TVideoEndpoint(TVideoChannelConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)) {}

TVideoEndpoint::~TVideoEndpoint() {
    stopThread();
}

void TVideoEndpoint::close() {
    stopThread();
    m_codec.FinishCodec();
}

void TVideoEndpoint::show(TVideoMessageKind kind, const QString& text) {
    emit videoMessage(static_cast<int>(kind), text);
}

void TVideoEndpoint::setStreamSize(QSize size) {
    if (size == m_streamSize)
        return;
    m_streamSize = size;
    emit streamSizeChanged(size);
}

// With no thread this returns at once, so close() and the destructor may both call it.
void TVideoEndpoint::stopThread() {
    if (!m_thread)
        return;
    m_thread->stop();
    m_thread.reset();
}

} // namespace video
