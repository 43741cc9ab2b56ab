#pragma once
// TMediaWriter: the video file of an export, through libavformat/libavcodec: H.264 (libx264) pictures at a constant
// frame rate, AAC sound at 48 kHz mono, chapters, in MP4 (or whatever container the file name's extension names).
// The file is written under a hidden temporary name in the target folder and takes its name only once it is
// complete, so an error or an interruption never leaves a partial file under the name asked for. QtGui only.
//
// Threads: one at a time.

#include <QImage>
#include <QString>

#include <memory>
#include <span>
#include <vector>

namespace exporting {

struct TMediaOptions {
    QSize size{1280, 720};
    int framesPerSecond = 15;
    /// libx264's constant quality (lower is better) and speed preset.
    int quality = 23;
    QString preset = QStringLiteral("ultrafast");
};

class TMediaWriter {
public:
    /// Creates the temporary file beside `fileName` and opens the encoders; null with the reason in `error` when
    /// an encoder is missing or the folder cannot be written.
    static std::unique_ptr<TMediaWriter> create(const QString& fileName, const TMediaOptions& options, QString& error);
    /// Keeps the encoders' own chatter off standard error (their failures come back through error()). Once per
    /// program, before any export.
    static void quietLibraryLogs();
    /// Removes the temporary file unless finish() succeeded.
    ~TMediaWriter();
    TMediaWriter(const TMediaWriter&) = delete;
    TMediaWriter& operator=(const TMediaWriter&) = delete;

    /// The next picture: `picture` (RGB32 of the output size) when `changed`, otherwise the previous one again,
    /// which costs the encoder next to nothing. False on an encoder or disk error (error() says which).
    bool writePicture(const QImage& picture, bool changed);
    /// Mono samples in [-1, 1] at 48 kHz, following those written before.
    bool writeSound(std::span<const float> samples);
    /// A chapter from this many seconds on (to the next chapter, or the end), titled.
    void addChapter(double seconds, const QString& title);
    /// Flushes the encoders, writes the index and gives the file its name. False with error() on failure.
    bool finish();

    std::int64_t pictures() const { return m_pictures; }
    const QString& error() const { return m_error; }
    const QString& temporaryName() const { return m_temporary; }

private:
    struct TState;
    TMediaWriter(const QString& fileName, const TMediaOptions& options);
    bool open();
    bool fail(const QString& what, int code);
    bool encode(int stream, const void* frame);

    const QString m_fileName;
    const TMediaOptions m_options;
    QString m_temporary;
    QString m_error;
    std::unique_ptr<TState> m_state;
    std::int64_t m_pictures = 0;
    std::int64_t m_samples = 0;
    std::vector<float> m_pendingSound;
    std::vector<std::pair<double, QString>> m_chapters;
    bool m_finished = false;
};

} // namespace exporting
