#pragma once
// TVideoEndpoint: what a video window shows, without the window: the picture, the messages it shows while
// starting and failing, its codec and its connection. TVideoBroadcast (the own camera) and TVideoViewer
// (another participant's camera) are the two kinds; the window (video/ui) draws what they report, and the bot
// runs them without any window.
//
// Threads: main thread only.

#include "video/VideoCoDec.h"
#include "video/VideoThread.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <memory>

namespace video {

/// How the window shows a text (ShowVideoMessage's kinds).
enum class TVideoMessageKind : int {
    Text = 0,    ///< white on the message panel, which comes to the front
    Alert = 1,   ///< the same in red
    Label = 2,   ///< the picture comes to the front, the text in its corner label
    Picture = 3, ///< the corner label is hidden and the picture repainted
};

class TVideoEndpoint : public QObject {
    Q_OBJECT
public:
    ~TVideoEndpoint() override;

    const QImage& picture() const { return m_picture; }
    /// The stream's picture size: the broadcaster's frame size, a viewer's once the description came.
    QSize streamSize() const { return m_streamSize; }
    const TVideoCoDec& codec() const { return m_codec; }
    bool connected() const { return m_thread && m_thread->connected(); }
    /// Stops the connection (a broadcaster also its camera) and finishes the codec. Idempotent.
    virtual void close();

signals:
    void videoMessage(int kind, const QString& text);
    /// The window should close after its close delay (a failure, or the broadcast ended).
    void closeRequested();
    /// The user should see the video settings (a codec is missing).
    void settingsRequested();
    void pictureChanged();
    void streamSizeChanged(QSize size);

protected:
    TVideoEndpoint(TVideoChannelConfig config, QObject* parent);

    void show(TVideoMessageKind kind, const QString& text = {});
    void show(TVideoMessageKind kind, const char* text) { show(kind, QString::fromLatin1(text)); }
    void setStreamSize(QSize size);
    void stopThread();

    const TVideoChannelConfig m_config;
    TVideoCoDec m_codec;
    std::unique_ptr<TVideoThread> m_thread;
    QImage m_picture;
    QSize m_streamSize;
};

} // namespace video
