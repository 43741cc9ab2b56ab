#pragma once
// TRecordingExporter: turns a recording into a video file. It rebuilds the room with the playback engine of the
// player (TSessionPlayer and the subsystems' cores, no pacing), takes a picture of the room at every frame time
// and mixes every talker's voice, and hands both to the encoder. Frames are drawn again only when the room's
// picture changed. The video's clock is the recording's, except that a gap of more than ten seconds between two
// records (a paused recorder) is left out, as the player leaves it out.
//
// A recording that is damaged or cut short is exported as far as it can be read; warning() says where it stopped.
// The work is done in slices (run()), so the caller's event loop stays responsive and can cancel. Main thread
// only; needs a QGuiApplication (fonts), no display.

#include "export/MediaWriter.h"

#include <QString>

#include <map>
#include <memory>

namespace exporting {

struct TExportOptions {
    TMediaOptions media;
    /// A chapter at each board shown, titled with the board's title.
    bool chapters = false;
};

class TRecordingExporter {
public:
    enum class TState { Running, Done, Failed };

    TRecordingExporter(QString recording, QString output, TExportOptions options);
    /// Removes the unfinished file of an export that did not end.
    ~TRecordingExporter();

    /// Opens the recording and starts the file; false with error().
    bool start();
    /// Exports the next `records` records (or finishes the file after the last); Failed with error().
    TState run(int records);

    /// Seconds of video made so far.
    double seconds() const { return m_seconds; }
    /// How much of the recording has been read, 0..1.
    double fraction() const;
    const QString& error() const { return m_error; }
    /// Where a damaged or cut recording stopped; empty when it was read to its end.
    const QString& warning() const { return m_warning; }

    /// Pictures a second, by default.
    static constexpr int kDefaultFramesPerSecond = 15;
    /// Talkers heard apart at once: every talker of a real lesson.
    static constexpr int kVoices = 64;

private:
    class TSession;

    TState finish();
    TState fail(const QString& error);
    /// Writes the frames due before media time `t` and the sound up to it.
    bool catchUp(double t);
    void advanceClock(double sentAt);
    void noteVoice(std::int32_t talker);
    QString speakers(double t) const;

    const QString m_recording;
    const QString m_output;
    const TExportOptions m_options;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TMediaWriter> m_writer;
    QString m_error;
    QString m_warning;
    double m_seconds = 0;     ///< media time of the last record played
    double m_firstStamp = 0;  ///< sentAt of the first record: the start of the video
    double m_latestStamp = 0; ///< the latest sentAt read so far
    double m_skipped = 0;     ///< the gaps left out, in days
    bool m_started = false;
    std::uint32_t m_recordCount = 0;
    std::int64_t m_frames = 0;                  ///< frames written
    std::map<std::int32_t, double> m_lastVoice; ///< talker → media time of their last voice record
};

} // namespace exporting
